// The device list: the default device, a configured list, none, one that never ends, and
// CreateDevice taking only a record of a device listed at that moment.
#include <cstring>
#include <string>
#include <vector>

#include "renderer_fixture.h"

namespace koexp_standin::testing {
namespace {

using KoExpDeviceList = RendererTest;

// Bounded by the field's size, because a name that fills the whole field has no terminator to stop
// at.
std::string NameOf(const KoExpDeviceInfo& info) {
  return std::string(info.name, strnlen(info.name, sizeof info.name));
}

TEST_F(KoExpDeviceList, ByDefaultOneIntegratedGpuIsListed) {
  KoExpDeviceInfo info;
  // Filled with a nonzero pattern first, so the zero bytes checked below can only come from
  // EnumerateDevice writing them.
  std::memset(&info, 0xAB, sizeof info);
  ASSERT_EQ(renderer_->EnumerateDevice(&info, 0), kSuccess);
  EXPECT_EQ(info.type, kKoExpIntegratedGpu);
  EXPECT_EQ(NameOf(info), "Arcline UHD Graphics 730");
  const size_t length = NameOf(info).size();
  // Starts at the terminator itself and runs to the field's end, so the whole tail of the name
  // must be zero.
  for (size_t i = length; i < sizeof info.name; ++i) EXPECT_EQ(info.name[i], '\0') << i;
  for (const uint8_t byte : info.reserved) EXPECT_EQ(byte, 0);
  for (const uint8_t byte : info.padding0) EXPECT_EQ(byte, 0);
  KoExpDeviceInfo untouched;
  std::memset(&untouched, 0xCD, sizeof untouched);
  EXPECT_EQ(renderer_->EnumerateDevice(&untouched, 1), kNoSuchDevice);
  // The cast matters where char is signed: 0xCD would read as -51 and never equal 205. The byte
  // still holding the pattern shows that a refused index leaves the name's start unwritten.
  EXPECT_EQ(static_cast<uint8_t>(untouched.name[0]), 0xCD);
  // The indexes asked for were 0 and then 1, so the log holds the latest index; a count of the
  // calls would be 2.
  EXPECT_EQ(faults_.Calls("EnumerateDevice.Index"), 1u);
}

TEST_F(KoExpDeviceList, AConfiguredListIsEnumeratedInOrderAndEnds) {
  // The two lengths around the limit: 128 characters must come back whole, while the 131 of the
  // next name lose their last three.
  const std::string fullName(128, 'N');
  const std::string longName = std::string(128, 'L') + "cut";
  faults_.SetDevices(
      {{1, "Brightwave RX 6600"}, {0, "Arcline Iris Xe"}, {7, fullName}, {2, longName}});
  struct Expected {
    int32_t type;
    std::string name;
  } const expected[] = {{1, "Brightwave RX 6600"},
                        {0, "Arcline Iris Xe"},
                        {7, fullName},
                        {2, longName.substr(0, 128)}};
  uint32_t index = 0;
  for (const Expected& device : expected) {
    SCOPED_TRACE(index);
    KoExpDeviceInfo info{};
    ASSERT_EQ(renderer_->EnumerateDevice(&info, index++), kSuccess);
    EXPECT_EQ(info.type, device.type);
    EXPECT_EQ(NameOf(info), device.name);
    // A device must also be creatable from its record when the name was cut or fills the field, so
    // the match has to work on the name as enumerated, not as configured.
    KoExpDevice created = nullptr;
    EXPECT_EQ(renderer_->CreateDevice(&info, &created), kSuccess);
  }
  // The loop has advanced the index to 4, the first one past the four devices.
  KoExpDeviceInfo info{};
  EXPECT_EQ(renderer_->EnumerateDevice(&info, index), kNoSuchDevice);
}

TEST_F(KoExpDeviceList, WithNoDeviceTheFirstIndexIsAlreadyPastTheEnd) {
  faults_.SetDevices({});
  KoExpDeviceInfo info{};
  EXPECT_EQ(renderer_->EnumerateDevice(&info, 0), kNoSuchDevice);
  // A record written by hand with the default device's type and name, which would be plausible if
  // the default list still applied. It must be refused while no device is listed.
  info.type = kKoExpIntegratedGpu;
  std::strcpy(info.name, "Arcline UHD Graphics 730");
  KoExpDevice device = nullptr;
  EXPECT_EQ(renderer_->CreateDevice(&info, &device), kNoSuchDevice);
  EXPECT_EQ(device, nullptr);
}

TEST_F(KoExpDeviceList, AnEndlessListAnswersEveryIndex) {
  faults_.SetDevices({{0, "First"}, {1, "Second"}});
  faults_.SetEndlessDevices(true);
  // With two devices an even index gives the first and an odd one the second, so 1001 gives the
  // second. 4294967295 is the largest index and also odd; handled as a signed number it would be
  // -1.
  for (const uint32_t index : {0u, 1u, 2u, 1001u, 4294967295u}) {
    SCOPED_TRACE(index);
    KoExpDeviceInfo info{};
    ASSERT_EQ(renderer_->EnumerateDevice(&info, index), kSuccess);
    EXPECT_EQ(NameOf(info), index % 2 == 0 ? "First" : "Second");
  }
  faults_.SetEndlessDevices(false);
  KoExpDeviceInfo info{};
  // Index 2 answered the first device a moment ago; with the list finite again it equals the
  // length and is past the end.
  EXPECT_EQ(renderer_->EnumerateDevice(&info, 2), kNoSuchDevice);
}

TEST_F(KoExpDeviceList, CreateDeviceTakesOnlyTheRecordOfAListedDevice) {
  faults_.SetDevices({{1, "Brightwave RX 6600"}});
  KoExpDeviceInfo listed{};
  ASSERT_EQ(renderer_->EnumerateDevice(&listed, 0), kSuccess);
  struct Case {
    const char* what;
    void (*change)(KoExpDeviceInfo&);
    int32_t expected;
  } const cases[] = {
      {"as enumerated", [](KoExpDeviceInfo&) {}, kSuccess},
      {"bytes after the terminator and reserved bytes set",
       [](KoExpDeviceInfo& i) {
         // The name is 18 characters long, so byte 100 lies well beyond its terminator and must
         // not count in the comparison.
         i.name[100] = 'x';
         i.reserved[0] = 9;
       },
       kSuccess},
      {"another type", [](KoExpDeviceInfo& i) { i.type = 0; }, kNoSuchDevice},
      {"a shorter name", [](KoExpDeviceInfo& i) { i.name[5] = '\0'; }, kNoSuchDevice},
      {"another name", [](KoExpDeviceInfo& i) { i.name[0] = 'b'; }, kNoSuchDevice},
      {"no terminator", [](KoExpDeviceInfo& i) { std::memset(i.name, 'B', sizeof i.name); },
       kNoSuchDevice},
  };
  // The refused names show that the comparison covers the full name and its case: a zero at byte 5
  // leaves "Brigh", and a small 'b' alone makes another name.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case changes a fresh copy, so one case's change does not carry into the next.
    KoExpDeviceInfo info = listed;
    c.change(info);
    KoExpDevice device = nullptr;
    EXPECT_EQ(renderer_->CreateDevice(&info, &device), c.expected);
    EXPECT_EQ(device != nullptr, c.expected == kSuccess);
  }
}

// The list is read again on every call: a record enumerated before the list changed names
// no device once its device is left out.
TEST_F(KoExpDeviceList, ARecordOfADeviceNoLongerListedIsRefused) {
  faults_.SetDevices({{1, "Brightwave RX 6600"}, {0, "Arcline Iris Xe"}});
  KoExpDeviceInfo discrete{};
  KoExpDeviceInfo integrated{};
  ASSERT_EQ(renderer_->EnumerateDevice(&discrete, 0), kSuccess);
  ASSERT_EQ(renderer_->EnumerateDevice(&integrated, 1), kSuccess);
  // The remaining device moves from index 1 to index 0, yet its old record is still accepted
  // below: a record is matched by its content, not by the position it was read from.
  faults_.SetDevices({{0, "Arcline Iris Xe"}});
  KoExpDevice device = nullptr;
  EXPECT_EQ(renderer_->CreateDevice(&discrete, &device), kNoSuchDevice);
  EXPECT_EQ(device, nullptr);
  EXPECT_EQ(renderer_->CreateDevice(&integrated, &device), kSuccess);
}

}  // namespace
}  // namespace koexp_standin::testing
