import type { UseFormReturnType } from '@mantine/form';
import { notifyFailure, notifySuccess } from './notify';

export interface CreateStep<Values> {
  /** The fixed sentence shown in green. */
  success: string;
  /** Shown in red for a failure that carries no message of its own. */
  failureFallback?: string;
  /** The form and the values it goes back to; left out, the form keeps its values. */
  reset?: { form: Pick<UseFormReturnType<Values>, 'setValues' | 'resetDirty'>; values: Values };
  onClose: () => void;
}

interface Mutation<Variables> {
  mutate: (variables: Variables, handlers: { onSuccess: () => void; onError: (error: Error) => void }) => void;
}

/**
 * A dialog's submit: create, notify, reset, close. A refusal is shown in red
 * and the dialog stays open with what was typed.
 */
export function createAndClose<Variables, Values>(
  mutation: Mutation<Variables>,
  variables: Variables,
  { success, failureFallback, reset, onClose }: CreateStep<Values>,
) {
  mutation.mutate(variables, {
    onSuccess: () => {
      notifySuccess(success);
      if (reset) {
        reset.form.setValues(reset.values);
        reset.form.resetDirty(reset.values);
      }
      onClose();
    },
    onError: (error) => notifyFailure(error, {}, failureFallback),
  });
}
