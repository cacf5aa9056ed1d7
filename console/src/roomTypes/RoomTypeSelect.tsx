import { Select, type SelectProps } from '@mantine/core';
import { useKnownChoice } from '../shared/useKnownChoice';
import { useRoomTypes } from './hooks';

/**
 * The chosen room type if it is one of the property's types, else null; a
 * choice left from another property is cleared through `clear`.
 */
export function useRoomTypeChoice(value: string | null | undefined, clear: () => void): string | null {
  const roomTypes = useRoomTypes();
  return useKnownChoice(
    value,
    roomTypes.data?.map((type) => type.id),
    clear,
  );
}

export interface RoomTypeSelectProps extends Omit<SelectProps, 'data' | 'value' | 'onChange'> {
  value: string | null | undefined;
  onChange: (value: string | null) => void;
}

/** Every room-type select: one option per type of the property, inactive ones included. */
export function RoomTypeSelect({ value, onChange, ...rest }: RoomTypeSelectProps) {
  const roomTypes = useRoomTypes();
  const known = useRoomTypeChoice(value, () => onChange(null));
  const options = (roomTypes.data ?? []).map((type) => ({ value: type.id, label: type.name }));
  return <Select {...rest} data={options} value={known} onChange={onChange} />;
}
