import { useQuery } from '@tanstack/react-query';
import { usePropertyScope } from '../auth/usePropertyScope';
import { getOccupancyReport, getRevenueReport } from './api';
import { occupancyReportKeys, revenueReportKeys } from './keys';

/** Both reports of the range for the property at work; neither runs until both dates are set. */
export function useReports(from: string, to: string) {
  const { propertyId } = usePropertyScope();
  const enabled = from !== '' && to !== '';
  const occupancy = useQuery({
    queryKey: occupancyReportKeys.of(propertyId, from, to),
    queryFn: () => getOccupancyReport(from, to, propertyId),
    enabled,
  });
  const revenue = useQuery({
    queryKey: revenueReportKeys.of(propertyId, from, to),
    queryFn: () => getRevenueReport(from, to, propertyId),
    enabled,
  });
  return { occupancy, revenue };
}
