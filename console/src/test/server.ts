import { setupServer } from 'msw/node';

// The service as the tests see it: each test installs the answers it needs
// with server.use(...); any request without one fails the test.
export const server = setupServer();

export const API = 'http://localhost:4000/api/v1';
