#pragma once

#include <chrono>
#include <memory>

#include "mpesa/client.hpp"
#include "mpesa/daraja_client.hpp"
#include "mpesa/simulator.hpp"

namespace brimhale::mpesa {

// The real client when Daraja credentials are set, else the simulator.
// The simulator delivers its callbacks through `deliver`.
std::unique_ptr<Client> make_client(const DarajaAccount& account, DarajaClient::Clock clock,
                                    std::chrono::milliseconds simulator_delay, Simulator::Deliver deliver = {});

}  // namespace brimhale::mpesa
