import { render, screen } from '@testing-library/react';
import { App } from './App';

it('renders the console root', () => {
  render(<App />);
  expect(screen.getByRole('main')).toHaveTextContent('Brimhale Admin');
});
