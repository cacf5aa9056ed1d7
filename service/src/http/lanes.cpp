#include "http/lanes.hpp"

#include <algorithm>
#include <thread>

namespace brimhale::http {
namespace {

unsigned cores() {
  return std::max(1u, std::thread::hardware_concurrency());
}

// Quick: twice the cores, at least 8 (handlers that wait on the writer cost
// a thread, not a core). Desk: half the cores, at most 8; reports: a quarter,
// at most 4; together below the storage's read connections (as many as
// cores, at least 4, at most 16), leaving the quick lane two or more.
unsigned or_default(unsigned configured, unsigned picked) {
  return configured ? configured : picked;
}
constexpr int kDeskNiceness = 5;
constexpr int kReportNiceness = 10;

}  // namespace

Lanes::Lanes(LaneThreads threads)
    : quick_(or_default(threads.quick, std::max(8u, 2 * cores()))),
      desk_(or_default(threads.desk, std::clamp(cores() / 2, 1u, 8u)), kDeskNiceness),
      report_(or_default(threads.report, std::clamp(cores() / 4, 1u, 4u)), kReportNiceness),
      upload_(std::max(1u, threads.upload)) {}

HandlerPool& Lanes::pool(Lane lane) {
  switch (lane) {
    case Lane::Desk:
      return desk_;
    case Lane::Report:
      return report_;
    case Lane::Upload:
      return upload_;
    case Lane::Quick:
      break;
  }
  return quick_;
}

}  // namespace brimhale::http
