// dmft-sim's command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "session.h"

namespace dmft_sim {

struct SimOptions {
  SessionSettings session;
  std::string rawFile;     // frames read from this file instead of the scene
  std::string saveFolder;  // input/output pairs saved here as PNG
  uint64_t saveEvery = 0;  // every N-th frame's pair (0: none)
  bool help = false;       // --help, -h or /?: the usage, and nothing run
};

inline constexpr char kUsage[] =
    "usage: dmft-sim [--phase WxH[,nv12|yuy2][,FRAMES][,FPS][,setup]]... [--stride BYTES]\n"
    "                [--raw FILE] [--save FOLDER] [--save-every N] [--timeout MS]\n"
    "                [--max-age MS] [--stamp on|off] [--wait MS] [--progress N]\n"
    "       dmft-sim --help | -h | /?\n"
    "  --phase     frames of one geometry and rate (repeatable; default 1280x720,nv12,300,30);\n"
    "              setup sends CMD_SETUP before the phase\n"
    "  --stride    row pitch of NV12 phases (default: the width)\n"
    "  --raw       frames read from a raw file of the first phase's size, over and over\n"
    "  --save      save input and output pairs as PNG into FOLDER: one pair in every N frames\n"
    "              (--save-every N), from frame N on\n"
    "  --timeout   how long to wait for an answer (default 2000 ms)\n"
    "  --max-age   a processed answer made from a frame sent longer ago is stale (default\n"
    "              2000 ms)\n"
    "  --stamp     off: frames go without a stamp, for a real SDK (default on)\n"
    "  --wait      how long to wait for a service to be ready (default 30000 ms)\n"
    "  --progress  a progress line every N frames\n"
    "Options and their words (nv12, yuy2, setup, on, off) are taken in any letter case.\n"
    "Every frame is stamped in two corners and down its left and right edges, in both\n"
    "planes; the SDK stand-in keeps the stamp through its effects, so every row of an answer\n"
    "is judged: the request's own input, or a frame processed from one earlier frame of the\n"
    "same geometry sent on this connection within --max-age; else torn, foreign or stale.\n"
    "A real SDK rewrites the stamp, so its processed answers count as torn. With --stamp\n"
    "off an answer is the request's own input or taken as processed (the same bytes again as\n"
    "a repeat), never torn, foreign or stale: only missing and extra completions fail, and\n"
    "no pairs are saved.\n"
    "Exit code: 0 every request got one right answer; 1 an answer was torn, foreign,\n"
    "stale, missing or extra; 2 a bad command line, or a --raw file or --save folder that\n"
    "cannot be used; 3 no service was ready within --wait.\n";

// The options, or nothing with the reason in `error`. A help switch anywhere gives options
// with `help` set, whatever else is given.
std::optional<SimOptions> ParseOptions(const std::vector<std::string>& arguments,
                                       std::string& error);

}  // namespace dmft_sim
