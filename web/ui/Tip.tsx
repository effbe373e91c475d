// A hover tip over a button, drawn in the page so it goes away with the page's own state. The native
// `title` tip belongs to the window system: it stays up over whatever the button opened (the team drawer)
// until the pointer moves. This one closes as soon as its trigger is pressed and opens on hover only, so
// focus handed back to the trigger when a drawer or dialog closes does not bring it back.
import * as Tooltip from '@radix-ui/react-tooltip';
import type { ReactElement } from 'react';
import { layer } from './layers';

const OPEN_DELAY_MS = 500;

export function Tip({ text, testId, children }: { text: string; testId?: string; children: ReactElement }) {
  return (
    <Tooltip.Provider delayDuration={OPEN_DELAY_MS}>
      <Tooltip.Root>
        <Tooltip.Trigger asChild onFocus={(event) => event.preventDefault()}>
          {children}
        </Tooltip.Trigger>
        <Tooltip.Portal>
          <Tooltip.Content
            side="right"
            sideOffset={6}
            className={`${layer.menu} max-w-64 whitespace-pre-line rounded bg-neutral-800 px-2 py-1 text-xs text-white shadow`}
            data-testid={testId}
          >
            {text}
          </Tooltip.Content>
        </Tooltip.Portal>
      </Tooltip.Root>
    </Tooltip.Provider>
  );
}
