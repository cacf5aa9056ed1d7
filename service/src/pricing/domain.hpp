#pragma once

#include <optional>
#include <string>
#include <vector>

#include "domain/refusal.hpp"
#include "storage/storage.hpp"

namespace brimhale::pricing {

// The rules of rate plans and cancellation policies, over one unit of work.

// Rate plans: a plan prices a room type of its own property and may name a
// policy of it; without one the property's default applies.
std::vector<storage::RatePlan> list_plans(storage::Session& s, const std::string& property_id,
                                          const std::optional<std::string>& room_type_id);
// `plan` names its property; it gets a fresh id.
domain::Outcome<storage::RatePlan> create_plan(storage::Session& s, storage::RatePlan plan);
// Only switching a plan on or off; its other fields are set at creation.
domain::Outcome<storage::RatePlan> set_plan_active(storage::Session& s, const std::string& property_id,
                                                   const std::string& id, bool active);
domain::Outcome<std::string> remove_plan(storage::Session& s, const std::string& property_id, const std::string& id);

// Policies: a property has exactly one default once it has any policy. The
// first one takes the flag whatever was asked, and a new default takes it
// from the old one.
std::vector<storage::CancellationPolicy> list_policies(storage::Session& s, const std::string& property_id);
domain::Outcome<storage::CancellationPolicy> create_policy(storage::Session& s, storage::CancellationPolicy policy);
domain::Outcome<storage::CancellationPolicy> make_default_policy(storage::Session& s, const std::string& property_id,
                                                                 const std::string& id);
// Plans that named the policy fall back to the default, which is why the
// default itself cannot go.
domain::Outcome<std::string> remove_policy(storage::Session& s, const std::string& property_id, const std::string& id);

}  // namespace brimhale::pricing
