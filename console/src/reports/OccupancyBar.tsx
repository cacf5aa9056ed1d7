import { occupancyColor } from './range';

/** A 112 × 6 px rounded track, filled to the percentage (at most full). */
export function OccupancyBar({ pct }: { pct: number }) {
  return (
    <div
      role="meter"
      aria-label="Occupancy"
      aria-valuenow={pct}
      aria-valuemin={0}
      aria-valuemax={100}
      className="h-[6px] w-[112px] rounded-full bg-surface-200 overflow-hidden"
    >
      <div
        className="h-full rounded-full"
        style={{ width: `${Math.max(0, Math.min(pct, 100))}%`, backgroundColor: occupancyColor(pct) }}
      />
    </div>
  );
}
