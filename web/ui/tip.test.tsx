import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, beforeAll, expect, it, vi } from 'vitest';
import { Tip } from './Tip';

beforeAll(() => {
  // The tip's positioning watches sizes; jsdom has no ResizeObserver.
  globalThis.ResizeObserver ??= class {
    observe() {}
    unobserve() {}
    disconnect() {}
  } as unknown as typeof ResizeObserver;
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

/** A trigger that opens a drawer and hands focus back to itself when the drawer closes, as drawers do. */
function TeamButton() {
  const [drawer, setDrawer] = useState(false);
  return (
    <>
      <Tip text="Team One" testId="tip">
        <button type="button" data-testid="trigger" onClick={() => setDrawer(true)}>
          T
        </button>
      </Tip>
      {drawer ? (
        <div data-testid="drawer">
          <button
            type="button"
            onClick={() => {
              setDrawer(false);
              screen.getByTestId('trigger').focus();
            }}
          >
            close
          </button>
        </div>
      ) : null}
    </>
  );
}

const tipShown = () => screen.queryByTestId('tip') !== null;

it('the tip shows on hover, closes when its trigger opens the drawer, and focus handed back does not reopen it', async () => {
  vi.useFakeTimers();
  render(<TeamButton />);
  const trigger = screen.getByTestId('trigger');
  fireEvent.pointerMove(trigger, { pointerType: 'mouse' });
  await act(async () => vi.advanceTimersByTime(1000));
  expect(tipShown()).toBe(true);

  fireEvent.pointerDown(trigger, { pointerType: 'mouse' });
  fireEvent.pointerUp(trigger, { pointerType: 'mouse' });
  fireEvent.click(trigger);
  await act(async () => vi.advanceTimersByTime(1000));
  expect(screen.getByTestId('drawer')).toBeInTheDocument();
  expect(tipShown()).toBe(false);

  fireEvent.click(screen.getByText('close'));
  await act(async () => vi.advanceTimersByTime(1000));
  expect(document.activeElement).toBe(trigger);
  expect(tipShown()).toBe(false);
});
