// The status area's layout against a small screen model: padding, blanking of a longer
// earlier text, scrolling at the buffer's last row, and statuses without a text.
#include "tuning/console_area.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tuning/tests/screen_model.h"

namespace gearbox {
namespace {

const std::string kNoData = "FW_STATUS::FW_STATUS_NO_DATA";                      // 28
const std::string kServiceError = "FW_STATUS::FW_STATUS_SERVICE_ERROR";          // 34
const std::string kSessionsFull = "FW_STATUS::FW_STATUS_SERVICE_SESSIONS_FULL";  // 42

struct Area {
  Area(int width, int height) : screen(width, height) {}
  ScreenModel screen;
  std::unique_ptr<ConsoleState> state = std::make_unique<ConsoleState>();
  std::string Text() const { return std::string(state->ConsoleText.data(), state->ConsoleTextLen); }
};

TEST(ConsoleAppendLine, PadsToTheEndOfTheRow) {
  const struct {
    int width;
    std::string text;
    std::uint32_t length;
  } cases[] = {
      {80, kNoData, 80},        // 28 characters of text and 52 blanks
      {30, kServiceError, 60},  // two rows
      {28, kNoData, 56},        // ends on a row boundary: a whole row of blanks more
      {30, "", 30},             // the empty text is a row of blanks
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " at " + std::to_string(c.width));
    Area area(c.width, 25);
    ASSERT_TRUE(InitConsole(*area.state, area.screen));
    ConsoleAppendLine(*area.state, "%s", c.text.c_str());
    EXPECT_EQ(area.Text(), c.text + std::string(c.length - c.text.size(), ' '));
  }
}

TEST(ConsoleAppend, FormatsAfterTheTextAndCutsAtTheBufferEnd) {
  Area area(80, 25);
  ASSERT_TRUE(InitConsole(*area.state, area.screen));
  ConsoleAppend(*area.state, "rate %d", 60);
  ConsoleAppend(*area.state, "%s", "");
  ConsoleAppend(*area.state, " ok");
  EXPECT_EQ(area.Text(), "rate 60 ok");

  const std::string longText(40000, 'x');
  ConsoleAppend(*area.state, "%s", longText.c_str());
  EXPECT_EQ(area.state->ConsoleTextLen, kConsoleTextMax);
  EXPECT_EQ(area.state->ConsoleText[kConsoleTextMax], '\0');
  ConsoleAppendLine(*area.state, "%s", "more");
  EXPECT_EQ(area.state->ConsoleTextLen, kConsoleTextMax);
}

TEST(ShowStatus, DrawsTheTextAtTheCursorRowOfTheFirstDraw) {
  Area area(30, 10);
  area.screen.PrintLines({"first"});
  ASSERT_TRUE(InitConsole(*area.state, area.screen));
  // Output after InitConsole moves the cursor: the first draw starts where it now is.
  area.screen.PrintLines({"second", "third"});
  ShowStatus(*area.state, area.screen, FW_STATUS_SERVICE_ERROR);
  EXPECT_EQ(area.screen.Row(3), kServiceError.substr(0, 30));
  EXPECT_EQ(area.screen.Row(4), kServiceError.substr(30));
  EXPECT_EQ(area.screen.lastWriteCount, 60u);
  EXPECT_EQ(area.screen.cursorRow, 5) << "just below the area";
  EXPECT_EQ(area.state->ConsoleTextLen, 0u);
  EXPECT_EQ(area.state->ConsolePrevLen, 60u);

  // Later draws keep the area's row whatever the cursor did in between.
  area.screen.PrintLines({"below"});
  ShowStatus(*area.state, area.screen, FW_STATUS_ERROR);
  EXPECT_EQ(area.screen.Row(3), "FW_STATUS::FW_STATUS_ERROR");
}

TEST(ShowStatus, AShorterTextBlanksWhatIsLeftOfALongerOne) {
  Area area(30, 10);
  area.screen.rows[2] = std::string(30, '#');  // text below the area stays below it
  ASSERT_TRUE(InitConsole(*area.state, area.screen));
  ShowStatus(*area.state, area.screen, FW_STATUS_SERVICE_SESSIONS_FULL);
  ASSERT_EQ(area.screen.Row(1), kSessionsFull.substr(30));
  ShowStatus(*area.state, area.screen, FW_STATUS_NO_DATA);
  EXPECT_EQ(area.screen.Row(0), kNoData);
  EXPECT_EQ(area.screen.Row(1), "");
  EXPECT_EQ(area.screen.Row(2), std::string(30, '#'));
  EXPECT_EQ(area.screen.lastWriteCount, 60u);
  EXPECT_EQ(area.state->ConsolePrevLen, 30u);
  EXPECT_EQ(area.screen.cursorRow, 1);

  // The blanked rest does not count as text any more.
  ShowStatus(*area.state, area.screen, FW_STATUS_ERROR);
  EXPECT_EQ(area.screen.lastWriteCount, 30u);
}

// Exactly as many newlines as bring the area's last row onto the buffer's last row.
TEST(ShowStatus, ScrollsOnlyAsFarAsTheAreaNeeds) {
  const struct {
    int cursorRow;
    FW_STATUS status;
    int newlines;
    int areaRow;
  } cases[] = {
      {5, FW_STATUS_NO_DATA, 0, 5},        // one row on the last row
      {5, FW_STATUS_SERVICE_ERROR, 1, 4},  // two rows from the last row
      {4, FW_STATUS_SERVICE_ERROR, 0, 4},  // two rows that just fit
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.cursorRow) + "/" + std::to_string(c.status));
    Area area(30, 6);
    for (int row = 0; row < 6; ++row) area.screen.rows[row][0] = static_cast<char>('a' + row);
    area.screen.cursorRow = c.cursorRow;
    ASSERT_TRUE(InitConsole(*area.state, area.screen));
    ShowStatus(*area.state, area.screen, c.status);
    EXPECT_EQ(area.screen.newlines, c.newlines);
    EXPECT_EQ(area.state->ConsoleRow, c.areaRow);
    EXPECT_EQ(area.screen.Row(c.areaRow).substr(0, 20), "FW_STATUS::FW_STATUS");
    // What was above the area moved up with the scroll.
    EXPECT_EQ(area.screen.Row(0), std::string(1, static_cast<char>('a' + c.newlines)));
  }
}

TEST(ShowStatus, TakesTheWindowWidthOfTheLastDraw) {
  Area area(80, 10);
  ASSERT_TRUE(InitConsole(*area.state, area.screen));
  ShowStatus(*area.state, area.screen, FW_STATUS_NO_DATA);
  EXPECT_EQ(area.screen.lastWriteCount, 80u);
  area.screen.width = 30;  // the user narrows the window
  area.screen.rows.assign(10, std::string(30, ' '));
  // The new width is read after the next draw, which is still laid out at 80.
  ShowStatus(*area.state, area.screen, FW_STATUS_SERVICE_ERROR);
  EXPECT_EQ(area.state->ConsolePrevLen, 80u);
  ShowStatus(*area.state, area.screen, FW_STATUS_SERVICE_ERROR);
  EXPECT_EQ(area.state->ConsolePrevLen, 60u);
  EXPECT_EQ(area.screen.Row(0), kServiceError.substr(0, 30));
  EXPECT_EQ(area.screen.Row(1), kServiceError.substr(30));
}

TEST(ShowStatus, AStatusWithoutATextChangesNothing) {
  for (FW_STATUS status : {4u, 12u, 14u, 17u, 18u, 20u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(status);
    Area area(30, 6);
    area.screen.cursorRow = 2;
    ASSERT_TRUE(InitConsole(*area.state, area.screen));
    ShowStatus(*area.state, area.screen, status);
    EXPECT_EQ(area.screen.writes, 0);
    EXPECT_EQ(area.screen.newlines, 0);
    EXPECT_EQ(area.screen.cursorRow, 2);
    EXPECT_TRUE(area.state->ConsoleFirstDraw);
    EXPECT_EQ(area.state->ConsoleTextLen, 0u);
    // The area still starts where it would have.
    area.screen.cursorRow = 4;
    ShowStatus(*area.state, area.screen, FW_STATUS_SUCCESS);
    EXPECT_EQ(area.screen.Row(4), "FW_STATUS::FW_STATUS_SUCCESS");
  }
}

TEST(InitConsole, FailsWithoutAConsoleAndRearmsTheFirstDraw) {
  Area area(30, 6);
  area.screen.isConsole = false;
  EXPECT_FALSE(InitConsole(*area.state, area.screen));

  area.screen.isConsole = true;
  ASSERT_TRUE(InitConsole(*area.state, area.screen));
  ShowStatus(*area.state, area.screen, FW_STATUS_NO_DATA);
  area.screen.cursorRow = 3;
  ASSERT_TRUE(InitConsole(*area.state, area.screen));
  EXPECT_EQ(area.state->ConsolePrevLen, 0u);
  ShowStatus(*area.state, area.screen, FW_STATUS_ERROR);
  EXPECT_EQ(area.screen.Row(3), "FW_STATUS::FW_STATUS_ERROR");
  EXPECT_EQ(area.screen.lastWriteCount, 30u);
}

}  // namespace
}  // namespace gearbox
