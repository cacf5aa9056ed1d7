import type { ChangeEvent, ComponentPropsWithRef, Ref } from 'react';

// Stands in for the number-formatting package behind Mantine's NumberInput
// (the build aliases it here): the console formats no thousands, prefixes or
// suffixes, so only what NumberInput uses is kept. It keeps a typed text to a
// number's characters (one decimal point, a minus only when negatives are
// allowed, at most `decimalScale` decimals) and reports every change the way
// NumberInput expects.

export interface NumberFormatValues {
  floatValue: number | undefined;
  formattedValue: string;
  value: string;
}

export interface SourceInfo {
  event?: ChangeEvent<HTMLInputElement>;
  source: 'event' | 'prop';
}

type InputProps = Omit<ComponentPropsWithRef<'input'>, 'value' | 'defaultValue'>;

export interface NumericFormatProps extends InputProps {
  value?: number | string | null;
  getInputRef?: Ref<HTMLInputElement>;
  onValueChange?: (values: NumberFormatValues, info: SourceInfo) => void;
  isAllowed?: (values: NumberFormatValues) => boolean;
  allowNegative?: boolean;
  decimalScale?: number;
  allowedDecimalSeparators?: string[];
  allowLeadingZeros?: boolean;
}

export function sanitizeNumber(
  typed: string,
  { allowNegative = true, decimalScale, allowedDecimalSeparators = [] }: NumericFormatProps,
): string {
  let text = typed;
  for (const separator of allowedDecimalSeparators) text = text.split(separator).join('.');
  const sign = allowNegative && text.trimStart().startsWith('-') ? '-' : '';
  text = text.replace(/[^\d.]/g, '');
  const point = text.indexOf('.');
  if (point >= 0) {
    const decimals = text.slice(point + 1).replace(/\./g, '');
    text = decimalScale === 0 ? text.slice(0, point) : `${text.slice(0, point)}.${decimals.slice(0, decimalScale)}`;
  }
  return sign + text;
}

export function numberValues(text: string): NumberFormatValues {
  const floatValue = /\d/.test(text) ? parseFloat(text) : undefined;
  return { floatValue, formattedValue: text, value: text };
}

const shown = (value: NumericFormatProps['value']) =>
  typeof value === 'number' ? (Number.isNaN(value) ? '' : String(value)) : (value ?? '');

export function NumericFormat(props: NumericFormatProps) {
  const {
    value,
    getInputRef,
    onValueChange,
    isAllowed,
    allowNegative: _allowNegative,
    decimalScale: _decimalScale,
    allowedDecimalSeparators: _separators,
    allowLeadingZeros: _leadingZeros,
    onChange,
    ...input
  } = props;
  const change = (event: ChangeEvent<HTMLInputElement>) => {
    const values = numberValues(sanitizeNumber(event.target.value, props));
    // A refused text is not reported: the field keeps showing its value.
    if (isAllowed && !isAllowed(values)) return;
    onValueChange?.(values, { event, source: 'event' });
    onChange?.(event);
  };
  return <input type="text" {...input} ref={getInputRef} value={shown(value)} onChange={change} />;
}
