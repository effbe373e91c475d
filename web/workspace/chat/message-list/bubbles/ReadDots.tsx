// The read state under one of the user's own bubbles.
import { useRowT } from '../list-texts';
import type { ReadState, ReadStateTexts } from '../read-state';
import { cn } from '@/ui/cn';

export function useReadStateTexts(): ReadStateTexts {
  const t = useRowT();
  return {
    status: t('messageList.read.status'),
    readReceived: (read, received) => t('messageList.read.readReceived', { read, received }),
    peerRead: t('messageList.read.peerRead'),
    peerReceived: t('messageList.read.peerReceived'),
    readUnread: (read, unread) => t('messageList.read.readUnread', { read, unread }),
  };
}

const DOT = { read: 'bg-sky-500 border-sky-500', received: 'border-sky-500', unread: 'border-slate-300' } as const;

export function ReadDots({ state }: { state: ReadState }) {
  if (state.kind === 'none') return null;
  if (state.kind === 'counts') {
    return (
      <span className="flex flex-col items-end text-[10px] leading-3 text-slate-400" title={state.title} data-testid="message-list-read-counts">
        <span>
          ○ {state.first}
        </span>
        <span>
          ● {state.second}
        </span>
      </span>
    );
  }
  return (
    <span className="flex gap-0.5" title={state.title} aria-label={state.title} data-testid="message-list-read-dots">
      {state.dots.map((mark, i) => (
        <span key={i} className={cn('h-1.5 w-1.5 rounded-full border', DOT[mark])} data-mark={mark} />
      ))}
    </span>
  );
}
