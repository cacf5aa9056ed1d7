#pragma once

#include "http/reply.hpp"
#include "storage/frontdesk.hpp"

namespace brimhale::payments {

http::Json to_json(const storage::Payment& p);
http::Json to_json(const storage::Refund& r);
http::Json to_json(const storage::UnmatchedPayment& u);

}  // namespace brimhale::payments
