import { useQuery } from '@tanstack/react-query';
import { useInvalidate } from '../shared/queryKeys';
import { useScopedMutation } from '../shared/useScopedMutation';
import {
  createStaff,
  deactivateStaff,
  discardApplicant,
  inviteApplicant,
  listPendingApplicants,
  listStaff,
  updateStaff,
  type AssignableRole,
  type NewStaffAccountInput,
} from './api';
import { pendingApplicantKeys, staffKeys } from './keys';

export function useStaff(property?: string) {
  return useQuery({ queryKey: staffKeys.of(property), queryFn: () => listStaff(property) });
}

export function usePendingApplicants() {
  return useQuery({ queryKey: pendingApplicantKeys.of(), queryFn: listPendingApplicants });
}

/** Every change here refreshes both lists, and with them the dashboard's count of applicants. */
export const useInvalidateStaff = () => useInvalidate(staffKeys, pendingApplicantKeys);

// The staff calls carry no property scope, so the scope handed in is left
// unused. A change refreshes two lists, so it does not wait for them: its
// success steps run at once while the lists reload. A row's change keeps it
// busy until then: the row leaves or turns only once its list is back.

export const useCreateStaff = () =>
  useScopedMutation((input: NewStaffAccountInput) => createStaff(input), {
    invalidate: useInvalidateStaff(),
    waitForRefetch: false,
  });

export const useUpdateStaff = () =>
  useScopedMutation(
    ({ id, input }: { id: string; input: Parameters<typeof updateStaff>[1] }) => updateStaff(id, input),
    { invalidate: useInvalidateStaff(), waitForRefetch: false, busyUntilRead: true },
  );

export const useDeactivateStaff = () =>
  useScopedMutation((id: string) => deactivateStaff(id), {
    invalidate: useInvalidateStaff(),
    waitForRefetch: false,
    busyUntilRead: true,
  });

export const useInviteApplicant = () =>
  useScopedMutation(
    ({ id, propertyId, role }: { id: string; propertyId: string; role: AssignableRole }) =>
      inviteApplicant(id, propertyId, role),
    { invalidate: useInvalidateStaff(), waitForRefetch: false, busyUntilRead: true },
  );

export const useDiscardApplicant = () =>
  useScopedMutation((id: string) => discardApplicant(id), {
    invalidate: useInvalidateStaff(),
    waitForRefetch: false,
    busyUntilRead: true,
  });
