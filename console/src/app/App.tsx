import { StrictMode } from 'react';

export function App() {
  return (
    <StrictMode>
      <main>Brimhale Admin</main>
    </StrictMode>
  );
}
