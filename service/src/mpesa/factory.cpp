/*
 * Picks the real Daraja client once both consumer key and secret are set; otherwise it picks the
 * simulator, which takes the delay and deliver but no clock.
 */
#include "mpesa/factory.hpp"

namespace brimhale::mpesa {

std::unique_ptr<Client> make_client(const DarajaAccount& account, DarajaClient::Clock clock,
                                    std::chrono::milliseconds simulator_delay, Simulator::Deliver deliver) {
  if (account.configured()) return std::make_unique<DarajaClient>(account, std::move(clock));
  return std::make_unique<Simulator>(simulator_delay, std::move(deliver));
}

}  // namespace brimhale::mpesa
