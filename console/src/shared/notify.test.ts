import { ApiError } from '../api/ApiError';
import { errorMessage } from './notify';

it.each([
  ['an ApiError', new ApiError('Room number 101 already exists', 409), undefined, 'Room number 101 already exists'],
  ['a fetch failure', new TypeError('Failed to fetch'), undefined, 'Failed to fetch'],
  ['an error without a message', new Error(''), 'Failed to create rate plan', 'Failed to create rate plan'],
  ['a bare text', 'Please select valid dates', undefined, 'Please select valid dates'],
  ['something that is no error', { status: 500 }, 'Failed to create rate plan', 'Failed to create rate plan'],
])('reads %s', (_name, error, fallback, expected) => {
  expect(errorMessage(error, fallback)).toBe(expected);
});
