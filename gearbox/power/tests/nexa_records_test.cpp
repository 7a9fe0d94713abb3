// Byte images of the records gearbox hands to the framework, and the load-error mapping.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "power/nexa_client_info.h"
#include "power/nexa_status.h"
#include "power/platform_commands.h"

namespace gearbox {
namespace {

// Checks by raw bytes the client record and the payload that go to the framework, so a moved field
// or a stray nonzero byte fails as surely as a wrong value. The expected images are built from
// plain offsets and do not use the structs' member names. The last test covers a separate mapping
// from Windows error numbers to status numbers. The tests share no state.
TEST(NexaClientInfo, HoldsItsFieldsAtTheirOffsetsAndZeroElsewhere) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(&NexaClientInfo);
  std::string expected(1456, '\0');
  expected[0] = 1;
  const struct {
    size_t offset;
    const char* text;
  } kFields[] = {{4, "Gearbox-Tuning-Agent"},
                 {68, "1.0.11400.36477"},
                 {88, "NEXA Core API PnP Tuning"},
                 {1176, "pipe://nexasrv.elevated"}};
  // The replaced length equals the text's length, so the image stays 1456 bytes long and the zero
  // after each text comes from the fill.
  for (const auto& field : kFields)
    expected.replace(field.offset, std::strlen(field.text), field.text);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), sizeof NexaClientInfo), expected);
}

TEST(OemVarPayload, CarriesIdentifierLengthAndOneEntry) {
  const unsigned char kId[16] = {0x8C, 0xF9, 0x06, 0x02, 0x3D, 0xB0, 0x49, 0xD0,
                                 0xBC, 0x21, 0xFC, 0xB1, 0xC0, 0x0D, 0x0F, 0x56};
  // Variable 5 occupies the last eight bytes of the payload.
  for (int32_t index : {1, 3, 5}) {
    SCOPED_TRACE(index);
    const OemVarPayload payload = MakeOemVarPayload(index, 0xA1B2C3D4);
    unsigned char expected[68] = {};
    std::memcpy(expected, kId, 16);
    expected[16] = 48;
    // Index 1 lands at 28 and index 3 at 44. The index goes into the first byte there and the
    // value four bytes further on, low byte first.
    const size_t at = 20 + 8 * static_cast<size_t>(index);
    expected[at] = static_cast<unsigned char>(index);
    const unsigned char value[4] = {0xD4, 0xC3, 0xB2, 0xA1};
    std::memcpy(expected + at + 4, value, 4);
    EXPECT_EQ(std::memcmp(&payload, expected, 68), 0);
  }
}

TEST(MapLoadError, MapsWindowsErrorsToLoaderStatuses) {
  const struct {
    uint32_t windowsError;
    NexaStatus status;
  } kCases[] = {{0, 0},      {2, 3000}, {126, 3000}, {8, 1800},    {127, 1000},
                {193, 1002}, {5, 1801}, {87, 1801},  {1114, 1801}, {0xFFFFFFFF, 1801}};
  for (const auto& c : kCases) {
    EXPECT_EQ(MapLoadError(c.windowsError), c.status) << "Windows error " << c.windowsError;
  }
}

}  // namespace
}  // namespace gearbox
