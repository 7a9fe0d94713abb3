/*
 * Builds one picture from pairs of pictures, either already in memory or read from files.
 * WriteSheet loads and checks every file before it composes, so an unreadable one leaves the
 * sheet's path untouched. Compose passes only the picture sizes to LayOut, then draws titles,
 * labels and tiles into the boxes it returns, matching entries to rows by index.
 */
#include "contact_sheet.h"

#include <cstddef>
#include <sstream>
#include <utility>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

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
    Entry entry{file.label, cv::imread(file.input, cv::IMREAD_COLOR),
                cv::imread(file.output, cv::IMREAD_COLOR)};
    // Pointers avoid copying, and the input comes first, so it is the one named when both fail.
    // imread returns an empty Mat for a file it cannot read.
    for (const auto& [picture, path] :
         {std::pair{&entry.input, &file.input}, std::pair{&entry.output, &file.output}}) {
      if (picture->empty()) {
        error = "cannot read " + *path + " as a picture";
        return false;
      }
    }
    entries.push_back(std::move(entry));
  }
  bool written = false;
  // imwrite can report failure by throwing, as for an extension it has no encoder for, or by
  // returning false; both end in an error text.
  try {
    written = cv::imwrite(sheet, Compose(entries, tileWidth));
  } catch (const cv::Exception& e) {
    error = "cannot write " + sheet + ": " + e.what();
    return false;
  }
  if (!written) error = "cannot write " + sheet;
  return written;
}

}  // namespace contact_sheet
