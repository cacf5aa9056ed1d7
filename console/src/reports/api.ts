import { apiRequest } from '../api/client';

export interface OccupancyRow {
  roomTypeId: string;
  roomTypeName: string;
  bookedRoomNights: number;
  availableRoomNights: number;
  /** A percentage; above 100 when more was sold than exists. */
  occupancyPct: number;
}

export interface RevenueRow {
  roomTypeId: string;
  roomTypeName: string;
  bookedRevenue: number;
  collectedRevenue: number;
  outstandingRevenue: number;
}

export function getOccupancyReport(from: string, to: string, propertyId: string | undefined): Promise<OccupancyRow[]> {
  return apiRequest<OccupancyRow[]>('/admin/reports/occupancy', { query: { from, to, propertyId } });
}

export function getRevenueReport(from: string, to: string, propertyId: string | undefined): Promise<RevenueRow[]> {
  return apiRequest<RevenueRow[]>('/admin/reports/revenue', { query: { from, to, propertyId } });
}
