#pragma once

#include "storage/sqlite/migrations/migration.hpp"

namespace brimhale::storage::migrations {

// A prompt closed for want of M-Pesa's answer is marked as such, in a column
// of its own: only such a prompt still takes a success that comes later.
//
// Money a booking could not take used to be a "failed" payment of the
// booking with a twin unmatched payment. It is money received: each becomes
// a completed payment of its booking (confirming one still waiting for
// payment), and its unmatched twin goes. Where staff already linked the twin,
// the linked payment counts that money, so the failed record stays as it is.
inline constexpr Migration k0014MoneyReceived{14, "money received", R"sql(
ALTER TABLE payments ADD COLUMN closed_unanswered INTEGER NOT NULL DEFAULT 0;
UPDATE payments SET closed_unanswered = 1
  WHERE provider = 'mpesa' AND status = 'failed' AND result_description LIKE 'Closed without an answer from M-Pesa%';

CREATE TEMP TABLE received_money AS
  SELECT p.id, p.booking_id, p.amount, COALESCE(p.receipt, p.checkout_request_id, p.id) AS reference
  FROM payments p
  WHERE p.status = 'failed' AND p.result_description LIKE 'Paid, but %: held as unmatched money for a refund.'
    AND NOT EXISTS (SELECT 1 FROM unmatched_payments u
                    WHERE u.receipt = COALESCE(p.receipt, p.checkout_request_id, p.id) AND u.linked_at IS NOT NULL)
    AND (p.receipt IS NULL OR NOT EXISTS (SELECT 1 FROM payments q WHERE q.receipt = p.receipt AND q.status <> 'failed'));

UPDATE bookings
  SET amount_paid = amount_paid + (SELECT SUM(r.amount) FROM received_money r WHERE r.booking_id = bookings.id),
    status = CASE status WHEN 'pending_payment' THEN 'confirmed' ELSE status END
  WHERE id IN (SELECT booking_id FROM received_money);
DELETE FROM unmatched_payments
  WHERE linked_at IS NULL AND receipt IN (SELECT reference FROM received_money);
UPDATE payments SET status = 'completed', result_description = NULL
  WHERE id IN (SELECT id FROM received_money);
DROP TABLE received_money;
)sql"};

}  // namespace brimhale::storage::migrations
