// The row beside the composer: the way to the team room (with its unread count) and the AI consult
// switch. The team room opens beside the others, never alone.
import { Bot, Users } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { toast } from 'sonner';
import { unreadBadgeText } from '@/workspace/rooms/room-row-rules';
import { useChatStore } from '../chat-store';
import type { AiAssist } from '../panel/ai/use-ai-assist';
import { isTeamRoom } from '@/data/records/room-model';
import { openAndActivate } from './use-window-send';

export function openTeamRoom(missingText: string): void {
  const store = useChatStore.getState();
  const team = store.rooms.find((room) => isTeamRoom(room));
  if (!team) {
    toast(missingText);
    return;
  }
  store.setLayoutMode('multi');
  openAndActivate(team.id);
}

const pill = 'relative inline-flex items-center gap-1 rounded-full border bg-white px-2.5 py-1 text-xs text-slate-700 shadow-sm hover:bg-slate-50 aria-pressed:border-blue-400 aria-pressed:text-blue-600';

export function ComposerSideBar({ ai }: { ai: AiAssist }) {
  const { t } = useTranslation('chat');
  const team = useChatStore((s) => s.rooms.find((room) => isTeamRoom(room)));
  const badge = team ? unreadBadgeText(team) : null;
  return (
    <div className="flex shrink-0 items-center gap-2 border-t bg-white px-3 py-1.5" data-testid="composer-side-bar">
      <button type="button" className={pill} onClick={() => openTeamRoom(t('window.teamRoomMissing'))} data-testid="team-room-button">
        <Users className="size-3.5" />
        {t('roomNames.team')}
        {badge && (
          <span className="min-w-4 rounded-full bg-red-500 px-1 text-center text-[10px] leading-4 text-white" data-testid="team-room-unread">
            {badge}
          </span>
        )}
      </button>
      {ai.consultAllowed && (
        <button type="button" className={pill} aria-pressed={ai.consultOpen} onClick={ai.toggleConsult} data-testid="ai-consult-toggle">
          <Bot className="size-3.5" />
          {t('aiConsult.button')}
        </button>
      )}
    </div>
  );
}
