// The AI helpers of one chat window: the suggestions of the room's session (read when allowed, grown by
// pushed notices, reset when the room changes), the consult panel's state, and the pushed consult answers.
import { useCallback, useEffect, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { toast } from 'sonner';
import type { ChatRoom } from '@/data/records';
import { getOwnIds } from '@/data/records/currentContext';
import { getSocketSession } from '@/transport/socket/connect-socket';
import { SOCKET_MESSAGE } from '@/transport/socket/socket-session';
import { currentRole, isOwnId } from '../../session-view';
import { backendAiSource } from './ai-data';
import { aiNoticeOf, consultAllowed, mergeById, sessionOfRoom, suggestionMessage, suggestionsAllowed, type PanelMessage } from './ai-rules';
import { useComposerBridge } from './composer-bridge';
import { useConsultStore } from './consult-store';

export interface AiAssist {
  suggestionsAllowed: boolean;
  consultAllowed: boolean;
  suggestions: PanelMessage[];
  suggestionsOpen: boolean;
  consultOpen: boolean;
  toggleSuggestions(): void;
  closeSuggestions(): void;
  toggleConsult(): void;
  closeConsult(): void;
}

export function useAiAssist(roomId: string, room: ChatRoom | undefined): AiAssist {
  const { t } = useTranslation('chat');
  const viewer = { ownIds: getOwnIds(), isOwner: currentRole() === 'owner' };
  const allowSuggestions = suggestionsAllowed(room, viewer);
  const allowConsult = consultAllowed(room, viewer);
  const sessionId = sessionOfRoom(room);
  const names = useMemo(() => ({ me: t('aiConsult.me'), ai: t('aiConsult.title') }), [t]);
  const [suggestions, setSuggestions] = useState<PanelMessage[]>([]);
  const [suggestionsOpen, setSuggestionsOpen] = useState(false);
  const consultOpen = useComposerBridge((s) => !!s.consultOpen[roomId]);
  const setConsultOpen = useCallback((open: boolean) => useComposerBridge.getState().setConsultOpen(roomId, open), [roomId]);

  // Suggestions belong to the window's room; not allowed, they are dropped and the panel closes.
  useEffect(() => {
    setSuggestions([]);
    setSuggestionsOpen(false);
    if (!allowSuggestions || !sessionId) return;
    let live = true;
    const fallbackName = t('aiAssist.title');
    backendAiSource.suggestions(sessionId).then(
      (items) => live && setSuggestions(mergeById([], items.map((item, i) => suggestionMessage(item, i, fallbackName)))),
      () => live && setSuggestions([]),
    );
    return () => {
      live = false;
    };
  }, [roomId, allowSuggestions, sessionId, t]);

  // The consult panel closes when the consult stops being allowed, and with the window.
  useEffect(() => {
    if (!allowConsult) setConsultOpen(false);
  }, [allowConsult, setConsultOpen]);
  useEffect(() => () => setConsultOpen(false), [setConsultOpen]);

  useEffect(() => {
    const session = getSocketSession();
    const onEnvelope = (...args: unknown[]) => {
      const notice = aiNoticeOf(args[0]);
      if (!notice) return;
      if (notice.kind === 'consult') {
        useConsultStore.getState().receive(roomId, notice.consultId ?? '', notice.item, names, isOwnId);
        return;
      }
      if (!sessionId || notice.sessionId !== sessionId) return;
      const message = suggestionMessage({ ...notice.item, id: notice.item.messageId ?? `ai-assist-${Date.now()}` }, 0, t('aiAssist.title'));
      setSuggestions((current) => mergeById(current, [message]));
      if (allowSuggestions && !useComposerBridge.getState().consultOpen[roomId]) setSuggestionsOpen(true);
    };
    session?.on(SOCKET_MESSAGE, onEnvelope);
    return () => session?.off(SOCKET_MESSAGE, onEnvelope);
  }, [roomId, sessionId, allowSuggestions, names, t]);

  const openConsult = () => {
    setSuggestionsOpen(false);
    setConsultOpen(true);
    void useConsultStore.getState().open(roomId, names, isOwnId);
  };
  return {
    suggestionsAllowed: allowSuggestions,
    consultAllowed: allowConsult,
    suggestions,
    suggestionsOpen,
    consultOpen,
    toggleSuggestions: () => {
      if (!allowSuggestions) {
        toast.info(t('aiAssist.notAllowed'));
        return;
      }
      if (!suggestionsOpen) setConsultOpen(false);
      setSuggestionsOpen(!suggestionsOpen);
    },
    closeSuggestions: () => setSuggestionsOpen(false),
    toggleConsult: () => (consultOpen ? setConsultOpen(false) : openConsult()),
    closeConsult: () => setConsultOpen(false),
  };
}
