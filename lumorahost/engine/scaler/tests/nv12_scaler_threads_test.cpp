// Two threads scaling at once, each through a column-plan cache of its own, with more
// widths than a cache keeps: the plans each builds over its evicted ones give the literal
// form's bytes, and nothing is shared between the threads.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <thread>
#include <vector>

#include "engine/scaler/nv12_literal_scaler.h"
#include "engine/scaler/nv12_scaler.h"
#include "engine/scaler/tests/nv12_frames.h"

namespace {

struct Job {
  int32_t sourceWidth, sourceHeight, destinationWidth, destinationHeight;
  std::vector<uint8_t> source;
  std::vector<uint8_t> expected;
};

TEST(ScalerThreads, ConcurrentCallsMatchTheLiteralForm) {
  std::mt19937 random(29);
  std::vector<Job> jobs;
  for (int32_t i = 0; i < 12; ++i) {
    Job job{48 + 8 * i, 24, 64 + 5 * i, 16, {}, {}};
    job.source = RandomBytes(Nv12Bytes(job.sourceWidth, job.sourceHeight), random);
    job.expected.assign(Nv12Bytes(job.destinationWidth, job.destinationHeight), 0);
    ScaleNV12FrameLiteral(job.source.data(), job.expected.data(), job.sourceWidth, job.sourceHeight,
                          job.destinationWidth, job.destinationHeight);
    jobs.push_back(std::move(job));
  }
  // Each thread runs the jobs in its own order.
  const auto run = [&jobs](bool reversed, int& mismatches) {
    scaler::ColumnPlanCache plans;
    for (int round = 0; round < 20; ++round) {
      for (size_t n = 0; n < jobs.size(); ++n) {
        const Job& job = jobs[reversed ? jobs.size() - 1 - n : n];
        std::vector<uint8_t> destination(job.expected.size(), 0);
        ScaleNV12Frame(plans, job.source.data(), destination.data(), job.sourceWidth,
                       job.sourceHeight, job.destinationWidth, job.destinationHeight);
        if (destination != job.expected) ++mismatches;
      }
    }
  };
  int forwardMismatches = 0;
  int backwardMismatches = 0;
  std::thread forward(run, false, std::ref(forwardMismatches));
  std::thread backward(run, true, std::ref(backwardMismatches));
  forward.join();
  backward.join();
  EXPECT_EQ(forwardMismatches, 0);
  EXPECT_EQ(backwardMismatches, 0);
}

}  // namespace
