#include "contact_sheet.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <utility>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "error_text.h"
#include "sheet_layout.h"

namespace contact_sheet {
namespace {

const cv::Scalar kBackground(40, 40, 40);
const cv::Scalar kText(255, 255, 255);
constexpr int kFont = cv::FONT_HERSHEY_SIMPLEX;
constexpr int kThickness = 1;
constexpr double kLargestScale = 0.7;
constexpr int kLineGap = 4;

Size SizeOf(const cv::Mat& picture) { return {picture.cols, picture.rows}; }

void Place(const cv::Mat& picture, const Box& box, cv::Mat& sheet) {
  // TileSize gives an empty picture a 0 x 0 box, and cv::resize throws on an empty source.
  if (box.width == 0 || box.height == 0) return;
  // A view into the sheet's own pixels. Writing through it works only while size and type match:
  // for a picture that is not CV_8UC3, OpenCV would allocate a new tile and leave the sheet
  // unchanged.
  cv::Mat tile = sheet(cv::Rect(box.x, box.y, box.width, box.height));
  if (picture.cols == box.width && picture.rows == box.height) {
    picture.copyTo(tile);
  } else {
    cv::resize(picture, tile, tile.size(), 0, 0, cv::INTER_AREA);
  }
}

// The text's words in lines that fit the box's width, from its top; a word wider than the
// box alone is made smaller until it fits.
void Label(const std::string& text, const Box& box, cv::Mat& sheet) {
  std::vector<std::string> lines;
  std::istringstream words(text);
  for (std::string word; words >> word;) {
    // Lines are filled greedily, measured at the largest scale. The first word opens a line
    // without being measured.
    const std::string joined = lines.empty() ? word : lines.back() + " " + word;
    int baseline = 0;
    if (!lines.empty() &&
        cv::getTextSize(joined, kFont, kLargestScale, kThickness, &baseline).width <= box.width) {
      lines.back() = joined;
    } else {
      lines.push_back(word);
    }
  }
  int y = box.y;
  for (const std::string& line : lines) {
    double scale = kLargestScale;
    int baseline = 0;
    cv::Size size = cv::getTextSize(line, kFont, scale, kThickness, &baseline);
    if (size.width > box.width) {
      // A word 300 wide in a box of 240 gets 0.7 * 240 / 300 = 0.56. The size is measured again
      // because the line's height shrinks too.
      scale *= static_cast<double>(box.width) / size.width;
      size = cv::getTextSize(line, kFont, scale, kThickness, &baseline);
    }
    // putText takes the baseline's left end, so y moves down by the text's height before drawing
    // and by the part below the baseline after it.
    y += size.height + kLineGap;
    cv::putText(sheet, line, cv::Point(box.x, y), kFont, scale, kText, kThickness, cv::LINE_AA);
    y += baseline;
  }
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The bytes of the file at `path`; false with the C library's error in `error`.
bool ReadBytes(const std::string& path, std::vector<uchar>& bytes, int& error) {
  errno = 0;
  const File file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    error = errno;
    return false;
  }
  uchar buffer[1 << 16];
  while (true) {
    const size_t got = std::fread(buffer, 1, sizeof buffer, file.get());
    bytes.insert(bytes.end(), buffer, buffer + got);
    if (got < sizeof buffer) break;
  }
  if (std::ferror(file.get())) {
    error = errno != 0 ? errno : EIO;
    return false;
  }
  return true;
}

// The picture at `path` as 8-bit BGR; empty with why in `error`.
cv::Mat ReadPicture(const std::string& path, std::string& error) {
  std::vector<uchar> bytes;
  int code = 0;
  if (!ReadBytes(path, bytes, code)) {
    error = "cannot read " + path + " as a picture: " + tool_text::ErrnoError(code);
    return {};
  }
  cv::Mat picture;
  try {
    if (!bytes.empty()) picture = cv::imdecode(bytes, cv::IMREAD_COLOR);
  } catch (const cv::Exception& e) {
    error = "cannot read " + path + " as a picture: OpenCV: " + tool_text::OneLine(e.err);
    return {};
  }
  if (picture.empty()) {
    error = "cannot read " + path + " as a picture: OpenCV decodes no picture from its " +
            std::to_string(bytes.size()) + " bytes";
  }
  return picture;
}

// Writes `bytes` to `path`; false with the C library's error in `error`, and no file left
// of a write that failed part of the way (a device such as /dev/full stays).
bool WriteBytes(const std::string& path, const std::vector<uchar>& bytes, int& error) {
  errno = 0;
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    error = errno;
    return false;
  }
  errno = 0;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
  const int writeError = errno;
  errno = 0;
  // Closed here, not by the owner: a close that fails (the last bytes not written) fails
  // the write.
  const bool closed = std::fclose(file.release()) == 0;
  if (written && closed) return true;
  error = !written ? writeError : errno;
  if (error == 0) error = EIO;
  std::error_code ignored;
  if (std::filesystem::is_regular_file(path, ignored)) std::remove(path.c_str());
  return false;
}

}  // namespace

cv::Mat Compose(const std::vector<Entry>& entries, int tileWidth) {
  std::vector<RowPictures> pictures;
  for (const Entry& entry : entries)
    pictures.push_back({SizeOf(entry.input), SizeOf(entry.output)});
  const SheetLayout layout = LayOut(pictures, tileWidth);
  cv::Mat sheet(layout.sheet.height, layout.sheet.width, CV_8UC3, kBackground);
  // Label reads only the box's position and width, so a height of 0 does here.
  Label("input", {layout.inputTitle.x, layout.inputTitle.y + 6, layout.inputTitle.width, 0}, sheet);
  Label("output", {layout.outputTitle.x, layout.outputTitle.y + 6, layout.outputTitle.width, 0},
        sheet);
  for (size_t i = 0; i < entries.size(); ++i) {
    Label(entries[i].label, layout.rows[i].label, sheet);
    Place(entries[i].input, layout.rows[i].input, sheet);
    Place(entries[i].output, layout.rows[i].output, sheet);
  }
  return sheet;
}

bool WriteSheet(const std::vector<EntryFiles>& files, int tileWidth, const std::string& sheet,
                std::string& error) {
  std::vector<Entry> entries;
  for (const EntryFiles& file : files) {
    Entry entry{file.label, ReadPicture(file.input, error), {}};
    if (entry.input.empty()) return false;
    entry.output = ReadPicture(file.output, error);
    if (entry.output.empty()) return false;
    entries.push_back(std::move(entry));
  }
  // Encoded first, in the format of the name's extension, so that OpenCV's reason and the
  // system's are told apart and a sheet that cannot be encoded leaves no file.
  const size_t dot = sheet.find_last_of("./");
  const std::string extension =
      dot == std::string::npos || sheet[dot] != '.' ? "" : sheet.substr(dot);
  std::vector<uchar> encoded;
  try {
    if (!cv::imencode(extension, Compose(entries, tileWidth), encoded)) {
      error = "cannot write " + sheet + ": OpenCV cannot encode a picture as \"" + extension + "\"";
      return false;
    }
  } catch (const cv::Exception& e) {
    error = "cannot write " + sheet + ": OpenCV: " + tool_text::OneLine(e.err);
    return false;
  }
  int code = 0;
  if (!WriteBytes(sheet, encoded, code)) {
    error = "cannot write " + sheet + ": " + tool_text::ErrnoError(code);
    return false;
  }
  return true;
}

}  // namespace contact_sheet
