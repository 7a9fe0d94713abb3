// A program with an import that KoExpVima.dll does not export: the import check must name
// it. Never run.
extern "C" __declspec(dllimport) int NotExportedByTheLibrary();

int main() { return NotExportedByTheLibrary(); }
