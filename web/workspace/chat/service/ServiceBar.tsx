// The service bar of a service room while an agent serves it: the identity the agent serves with (owners
// click it to end the service; secretaries get a menu and the elapsed time), and the handover controls.
import * as DropdownMenu from '@radix-ui/react-dropdown-menu';
import { ChevronDown } from 'lucide-react';
import { useCallback, useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { toast } from 'sonner';
import type { IdentityEntry } from '@/data/backend-api/team-members';
import { dataClient } from '@/data/data-client';
import { getOwnIds } from '@/data/records/currentContext';
import { useChatStore } from '../chat-store';
import { findHeldRoom } from '../session-rules';
import { currentRole } from '../session-view';
import { EndServiceDialog } from './EndServiceDialog';
import { HandoverControls } from './HandoverControls';
import { labelCounts, loadEndServiceSeed } from './service-data';
import { choiceOf, formatElapsed, servingIdentity, showsServiceBar, userServes, type IdentityChoice } from './service-rules';
import { layer } from '@/ui/layers';
import { cn } from '@/ui/cn';

const ELAPSED_TICK_MS = 1000;

function useElapsed(startedAt: number | null | undefined, running: boolean): string {
  const [firstSeen] = useState(() => Date.now());
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    if (!running) return;
    const timer = setInterval(() => setNow(Date.now()), ELAPSED_TICK_MS);
    return () => clearInterval(timer);
  }, [running]);
  return formatElapsed(now - (startedAt ?? firstSeen));
}

function IdentityBadge({ name, label }: { name: string; label?: string }) {
  return (
    <span className="flex items-center gap-1.5">
      <span className="flex size-6 items-center justify-center rounded-full bg-indigo-500 text-xs text-white">{Array.from(name)[0] ?? '服'}</span>
      {label && <span className="text-xs text-slate-500" data-testid="service-bar-identity-label">{label}</span>}
    </span>
  );
}

export function ServiceBar({ roomId }: { roomId: string }) {
  const { t } = useTranslation('chat');
  const room = useChatStore((s) => findHeldRoom(s, roomId));
  const [identities, setIdentities] = useState<IdentityEntry[]>([]);
  const [choice, setChoice] = useState<IdentityChoice | null>(null);
  const [ending, setEnding] = useState(false);
  const shown = showsServiceBar(room);
  const serves = !!room && userServes(room, getOwnIds());
  const owner = currentRole() === 'owner';
  const elapsed = useElapsed(room?.serviceStartedAt, shown);
  const serviceNumberId = room?.serviceNumberId;

  useEffect(() => {
    if (!shown || !serviceNumberId) return;
    let live = true;
    dataClient.tenant.listIdentities(serviceNumberId).then((list) => live && setIdentities(list), () => undefined);
    return () => {
      live = false;
    };
  }, [shown, serviceNumberId]);

  const contactId = room?.contactId?.trim() || room?.customerId?.trim() || undefined;
  const loadSeed = useCallback(() => loadEndServiceSeed(contactId, serviceNumberId), [contactId, serviceNumberId]);
  if (!room || !shown) return null;

  const { kind, identity: selected } = servingIdentity(identities, owner, choice);
  const identityName = selected?.name || room.agentName || t('serviceBar.serviceNumber');

  const end = async () => {
    if (room.contactType?.trim().toLowerCase() === 'anonymous') {
      try {
        await useChatStore.getState().endService({ roomId, ...(contactId ? { contactId } : {}) });
        toast.success(t('serviceBar.serviceEnded'));
      } catch (error) {
        toast.error((error instanceof Error && error.message) || t('serviceBar.endServiceFailed'));
      }
      return;
    }
    setEnding(true);
  };

  const badge = <IdentityBadge name={serves ? identityName : room.agentName || identityName} label={serves && !owner ? t(kind === 'owner' ? 'serviceBar.businessIdentity' : 'serviceBar.assistantIdentity') : undefined} />;
  return (
    <div className="flex items-center gap-2 border-b border-slate-100 bg-white px-3 py-1.5" data-testid="service-bar">
      {owner ? (
        <button type="button" className="flex items-center gap-1.5 rounded-md px-1 hover:bg-slate-100" onClick={() => void end()} data-testid="service-bar-end">
          {badge}
          <span className="text-xs text-slate-600">{t(serves ? 'serviceBar.endService' : 'serviceBar.endOtherService')}</span>
        </button>
      ) : serves ? (
        <DropdownMenu.Root>
          <DropdownMenu.Trigger asChild>
            <button type="button" className="flex items-center gap-1 rounded-md px-1 hover:bg-slate-100" aria-label={t('serviceBar.menuTitle')} title={t('serviceBar.menuTitle')} data-testid="service-bar-identity">
              {badge}
              <ChevronDown className="size-3.5 text-slate-500" aria-hidden />
            </button>
          </DropdownMenu.Trigger>
          <DropdownMenu.Portal>
            <DropdownMenu.Content align="start" className={cn(layer.menu, 'min-w-40 rounded-md border border-slate-200 bg-white p-1 text-sm shadow-lg')} data-testid="service-bar-identity-menu">
              <DropdownMenu.Label className="px-2 py-1 text-xs text-slate-500">{t('serviceBar.menuTitle')}</DropdownMenu.Label>
              {identities.length > 0
                ? identities.map((identity) => (
                    <DropdownMenu.Item key={identity.id} disabled={identity.id === selected?.id} className="cursor-pointer rounded px-2 py-1.5 outline-none data-[disabled]:opacity-50 data-[highlighted]:bg-slate-100" onSelect={() => setChoice(choiceOf(identity))} data-testid="service-bar-identity-item" data-identity-id={identity.id}>
                      {t('serviceBar.useIdentity', { name: identity.name })}
                    </DropdownMenu.Item>
                  ))
                : ([['assistant', 'useAssistant'], ['owner', 'useBusiness']] as const).map(([itemKind, key]) => (
                    <DropdownMenu.Item key={key} className="cursor-pointer rounded px-2 py-1.5 outline-none data-[highlighted]:bg-slate-100" onSelect={() => setChoice({ kind: itemKind })} data-testid="service-bar-identity-item" data-identity-kind={itemKind}>
                      {t(`serviceBar.${key}`)}
                    </DropdownMenu.Item>
                  ))}
              <DropdownMenu.Separator className="my-1 h-px bg-slate-100" />
              <DropdownMenu.Item className="cursor-pointer rounded px-2 py-1.5 text-red-600 outline-none data-[highlighted]:bg-slate-100" onSelect={() => void end()} data-testid="service-bar-end">
                {t('serviceBar.endService')}
              </DropdownMenu.Item>
            </DropdownMenu.Content>
          </DropdownMenu.Portal>
        </DropdownMenu.Root>
      ) : (
        badge
      )}
      {!owner && <span className="font-mono text-xs text-slate-500" data-testid="service-bar-elapsed">{elapsed}</span>}
      <div className="ml-auto">
        <HandoverControls room={room} serves={serves} identityName={identityName} />
      </div>
      <EndServiceDialog
        open={ending}
        onOpenChange={setEnding}
        roomId={roomId}
        contactId={contactId}
        serviceNumberId={serviceNumberId}
        loadSeed={loadSeed}
        counts={labelCounts(serviceNumberId)}
        endService={(request) => useChatStore.getState().endService(request)}
      />
    </div>
  );
}
