#pragma once

#include <chrono>
#include <memory>

#include "mpesa/client.hpp"
#include "mpesa/daraja_client.hpp"
#include "mpesa/simulator.hpp"

namespace brimhale::mpesa {

// The real client when Daraja credentials are set, else the simulator.
std::unique_ptr<Client> make_client(const DarajaAccount& account, DarajaClient::Clock clock,
                                    std::chrono::milliseconds simulator_delay);

}  // namespace brimhale::mpesa
