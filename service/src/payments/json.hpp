#pragma once

#include "http/reply.hpp"
#include "storage/payments.hpp"
#include "storage/refunds.hpp"
#include "storage/unmatched_payments.hpp"

namespace brimhale::payments {

http::Json to_json(const storage::Payment& p);
// A prompt as the public status call answers it.
http::Json to_status_json(const storage::Payment& p);
http::Json to_json(const storage::Refund& r);
http::Json to_json(const storage::UnmatchedPayment& u);

}  // namespace brimhale::payments
