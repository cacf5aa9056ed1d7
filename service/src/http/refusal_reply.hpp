/*
 * Maps each domain refusal kind to the matching Reply helper. Gone is answered as 410 under the
 * refusal's own code, and a kind outside these cases falls back to a 500.
 */
#pragma once

#include "domain/refusal.hpp"
#include "http/reply.hpp"

namespace brimhale::http {

// A domain refusal as an answer.
inline Reply refused(const domain::Refusal& r) {
  using K = domain::Refusal::Kind;
  switch (r.kind) {
    case K::Invalid:
      return Reply::bad_request(r.message);
    case K::Unauthorized:
      return Reply::unauthorized(r.message);
    case K::Forbidden:
      return Reply::forbidden(r.message);
    case K::NotFound:
      return Reply::not_found(r.message);
    case K::Conflict:
      return Reply::conflict(r.message);
    case K::Gone:
      return Reply::error(410, r.code, r.message);
  }
  return Reply::internal();
}

}  // namespace brimhale::http
