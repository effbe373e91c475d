// Forwarding the selected attachments: every item's address is resolved first (nothing is sent when
// any is missing), then each target gets every item as its own message through the forward dialog.
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { toast } from 'sonner';
import type { RoomFilterItem } from '@/data/local/chat/message-search';
import { useChatStore } from '../chat-store';
import { ForwardDialog } from '../actions/ForwardDialog';
import { loadForwardSources } from '../actions/forward-service';
import { forwardRoomId, type ForwardTarget } from '../actions/forward-targets';
import { attachmentMessage, forwardAddress, forwardAttachment } from './filter-data';

interface Props {
  items: RoomFilterItem[];
  onDone(): void;
}

export function FilterForward({ items, onDone }: Props) {
  const { t } = useTranslation('chat');
  const [addresses, setAddresses] = useState<string[] | null>(null);

  useEffect(() => {
    let live = true;
    void Promise.all(items.map(forwardAddress)).then((found) => {
      if (!live) return;
      if (found.some((a) => !a)) {
        toast.error(t('filter.messages.missingForwardSource'));
        onDone();
      } else setAddresses(found as string[]);
    });
    return () => {
      live = false;
    };
  }, [items, onDone, t]);

  if (!addresses) return null;
  const first = items[0]!;
  const onForwarded = (targets: ForwardTarget[]) => {
    onDone();
    if (targets.length > 1) {
      toast.success(t('filter.messages.forwardSuccess', { count: targets.length }));
      return;
    }
    const target = targets[0];
    if (!target) return;
    useChatStore.getState().openWindow(forwardRoomId(target)).catch(() => toast.error(t('filter.messages.forwardOpenRoomFailed')));
  };
  return (
    <ForwardDialog
      open
      onOpenChange={(open) => !open && onDone()}
      messageId={first.messageId}
      fallbackFor={(roomId) => attachmentMessage(first, roomId, addresses[0]!)}
      loadSources={loadForwardSources}
      forward={({ roomId }) => Promise.all(items.map((item, i) => forwardAttachment(item, attachmentMessage(item, roomId, addresses[i]!))))}
      onForwarded={onForwarded}
      preview={items.length > 1 ? t('filter.messages.forwardPreviewSelected', { count: items.length }) : undefined}
    />
  );
}
