import { createTheme, type MantineColorsTuple } from '@mantine/core';

// Ten shades each, lightest first. The style sheet carries the same shades as
// tokens (shade 50 is entry 0, 100 entry 1, ... 900 entry 9).
export const PRIMARY_PALETTE: MantineColorsTuple = [
  '#F8F4F2',
  '#EFE7E1',
  '#E2D1C6',
  '#CEB4A1',
  '#BA9478',
  '#845F44',
  '#664934',
  '#4B3627',
  '#33251A',
  '#1F1610',
];
export const SECONDARY_PALETTE: MantineColorsTuple = [
  '#F6FAF0',
  '#EBF4DC',
  '#DAEABD',
  '#C2DC93',
  '#A8CD65',
  '#8DBA3C',
  '#739731',
  '#5B7827',
  '#475D1E',
  '#354617',
];
export const ACCENT_PALETTE: MantineColorsTuple = [
  '#FEF6EB',
  '#FEEAD2',
  '#FCD8AB',
  '#FBBF74',
  '#F9A439',
  '#F9A43A',
  '#F88F0D',
  '#D67A07',
  '#B36605',
  '#955505',
];
export const SURFACE_PALETTE: MantineColorsTuple = [
  '#F8F5F2',
  '#EEE7E2',
  '#E0D2C8',
  '#CBB6A4',
  '#B5967D',
  '#A07A5B',
  '#83644A',
  '#69503C',
  '#523F2F',
  '#3E3024',
];

export const appTheme = createTheme({
  primaryColor: 'primary',
  primaryShade: 5,
  fontFamily: 'Inter, sans-serif',
  colors: {
    primary: PRIMARY_PALETTE,
    secondary: SECONDARY_PALETTE,
    accent: ACCENT_PALETTE,
    surface: SURFACE_PALETTE,
  },
});
