// The embed panel of a chat window: below the header, a strip of the room's embedded mini-apps over the one
// chosen (the first by default), each in its own frame and host like any room placement.
import { useState } from 'react';
import type { NuboRuntimeItem } from '@/data/local/nubo-runtime-repository';
import { useNuboCatalog } from '@/nubo/nubo-catalog-store';
import { cn } from '@/ui/cn';
import { RoomMiniApp } from './RoomMiniApp';

interface Props {
  roomId: string;
  items: readonly NuboRuntimeItem[];
  onClose(): void;
}

export function RoomEmbedPanel({ roomId, items, onClose }: Props) {
  const [chosen, setChosen] = useState<string | null>(null);
  const current = items.find((item) => item.id === chosen) ?? items[0];
  if (!current) return null;
  const choose = (id: string) => {
    setChosen(id);
    useNuboCatalog.getState().recordUsage(id);
  };
  return (
    <div className="flex shrink-0 flex-col border-b bg-white" style={{ height: 'clamp(220px, 34vh, 420px)' }} data-testid="chat-window-embed-panel">
      <div className="flex shrink-0 gap-1 border-b px-2" role="tablist">
        {items.map((item) => (
          <button key={item.id} type="button" role="tab" aria-selected={item.id === current.id} onClick={() => choose(item.id)} data-testid="chat-window-embed-tab" data-app-id={item.id}
            className={cn('whitespace-nowrap px-2 py-1.5 text-xs', item.id === current.id ? 'border-b-2 border-blue-500 font-medium text-blue-600' : 'text-slate-600 hover:text-slate-900')}>
            {item.title}
          </button>
        ))}
      </div>
      <div className="min-h-0 flex-1">
        <RoomMiniApp key={current.id} roomId={roomId} tab={{ appId: current.id, placement: 'Embed' }} callbacks={{ onClose }} />
      </div>
    </div>
  );
}
