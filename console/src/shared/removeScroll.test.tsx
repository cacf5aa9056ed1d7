import { render } from '@testing-library/react';
import { RemoveScroll } from './removeScroll';

function Locks({ outer, inner }: { outer: boolean; inner: boolean }) {
  return (
    <RemoveScroll enabled={outer}>
      <RemoveScroll enabled={inner}>dialog</RemoveScroll>
    </RemoveScroll>
  );
}

it('keeps the page from scrolling until the last lock is released, then restores its own overflow', () => {
  document.body.style.overflow = 'scroll';
  const view = render(<Locks outer inner />);
  expect(document.body.style.overflow).toBe('hidden');
  view.rerender(<Locks outer inner={false} />);
  expect(document.body.style.overflow).toBe('hidden');
  view.rerender(<Locks outer={false} inner={false} />);
  expect(document.body.style.overflow).toBe('scroll');
  view.rerender(<Locks outer={false} inner />);
  expect(document.body.style.overflow).toBe('hidden');
  view.unmount();
  expect(document.body.style.overflow).toBe('scroll');
  document.body.style.overflow = '';
});
