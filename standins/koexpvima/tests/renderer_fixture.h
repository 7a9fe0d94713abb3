// A renderer of the stand-in with its faults reset, and the few steps most tests take:
// a device, a context ready for frames, waiting for a frame to finish.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "abi/koexp_interface.h"
#include "koexp_standin_faults.h"
#include "status_codes.h"

namespace koexp_standin::testing {

// SyncOperation until it answers something other than kStillRunning (a guard against a
// hang, not a speed check: it gives up after a minute).
int32_t SyncUntilDone(IKoExpVimaInterface& renderer, KoExpContext context);

class RendererTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A device of the first listed record; null (with a failure) when there is none.
  KoExpDevice NewDevice();
  // A context on a new device, its cache folder prepared.
  KoExpContext NewContext();
  StandinFaults faults_;
  KoExpVimaRendererFactory factory_;
  IKoExpVimaInterface* renderer_ = nullptr;
};

}  // namespace koexp_standin::testing
