// One customer's profile: the header with avatar, name and remark name, the favourite, VIP and send-message
// actions, contact data, labels, notes, the customer's tasks, and the tabs a container hands in. It writes
// the remark, notes and labels itself; favourite and VIP go through the container's callbacks. The customers
// page and the chat window's right panel both show it.
import { Crown, MessageSquare, Star, X } from 'lucide-react';
import { useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { toast } from 'sonner';
import type { CrmCustomer, TaskItem } from '@/data/records';
import { CreateCustomerTaskDialog } from '@/workspace/tasks/CreateCustomerTaskDialog';
import { TaskRoomList } from '@/workspace/tasks/TaskRoomList';
import { AdaptiveTabStrip } from '@/ui/AdaptiveTabStrip';
import { recentAfterActivate, recentWithSeed } from '@/ui/adaptive-tab-rules';
import { CustomerAvatar } from '../CustomerAvatar';
import { customerDisplayName } from '../customer-rules';
import { customersApi } from '../customers-store';
import { markToastKey, type CustomerMark } from '../mark-toasts';
import { LimitAlert } from './LimitAlert';
import { profileApi } from './profile-data';
import { initialProfileTab, isAnonymousType, isRestricted, keptProfileTab, profileValues, type ProfileTab, type TabSeed } from './profile-rules';
import { ProfileLabelsBlock } from './ProfileLabels';
import { ProfileNotes } from './ProfileNotes';
import { RemarkDialog } from './RemarkDialog';
import { useProfileDetail } from './use-profile-detail';
import { useProfileLabels, type LabelLimitAlert } from './use-profile-labels';

const TAG = '[CustomerProfile]';

/** What a toggle callback answers: whether it showed its own toast already. */
export type ToggleResult = { handledToast?: boolean } | void;

export interface ExtraTab {
  id: string;
  label: string;
  content?: ReactNode;
}

export interface CustomerProfileProps {
  onClose?(): void;
  hideCloseButton?: boolean;
  customerId?: string;
  customer?: CrmCustomer | null;
  contactType?: string;
  roomId?: string;
  serviceNumberId?: string;
  customerName?: string;
  clientAlias?: string;
  clientIsFavorite?: boolean;
  clientIsVip?: boolean;
  customerAvatar?: string;
  tasks?: TaskItem[];
  onTaskClick?(taskId: string): void;
  onNavigateToCustomerChatRoom?(roomId: string, expandPanel: boolean): void;
  onToggleFavorite?(next: boolean, favoriteId?: string): Promise<ToggleResult>;
  onToggleVip?(next: boolean): Promise<ToggleResult>;
  showMessageAction?: boolean;
  initialTab?: string;
  /** Tabs of the container (none on the customers page). */
  extraTabs?: ExtraTab[];
  activeExtraTabId?: string | null;
  onExtraTabActivate?(id: string | null): void;
  /** The container's tab order: its active tab and the tabs listed first (extra tabs listed only when named here, active or chosen). */
  tabOrderSeed?: TabSeed;
}

const EMPTY_TASKS: TaskItem[] = [];

/** A container that showed its own failure toast marks the error it passes on. */
const alreadyReported = (error: unknown): boolean => typeof error === 'object' && error !== null && (error as { handledToast?: unknown }).handledToast === true;
const EMPTY_TABS: ExtraTab[] = [];

export function CustomerProfile(props: CustomerProfileProps) {
  const { t } = useTranslation('crm');
  const { t: chatText } = useTranslation('chat');
  const { t: taskText } = useTranslation('tasks');
  const [creatingTask, setCreatingTask] = useState(false);
  const {
    onClose, hideCloseButton = false, roomId, clientIsFavorite = false, clientIsVip = false, tasks = EMPTY_TASKS, onTaskClick,
    onNavigateToCustomerChatRoom, onToggleFavorite, onToggleVip, showMessageAction = true, initialTab = 'details', extraTabs = EMPTY_TABS,
    activeExtraTabId, onExtraTabActivate, tabOrderSeed,
  } = props;
  const facade = profileApi();
  const values = profileValues(props, null);
  const { detail, pending, contactType, setAlias } = useProfileDetail(facade, values.id, values.serviceNumberId, values.contactType);
  const restricted = isRestricted(pending, contactType);
  const anonymous = isAnonymousType(contactType);
  const notesText = values.notes || detail?.description?.trim() || '';

  const [remarkName, setRemarkName] = useState(values.remarkName);
  const [notes, setNotes] = useState(notesText);
  const [favorite, setFavorite] = useState(clientIsFavorite);
  const [vip, setVip] = useState(clientIsVip);
  const [remarkOpen, setRemarkOpen] = useState(false);
  const [limitAlert, setLimitAlert] = useState<LabelLimitAlert | null>(null);
  const labels = useProfileLabels(facade, values.id, values.serviceNumberId, !restricted, setLimitAlert);

  // New inputs (another customer, or the container learnt a change) start the editable values again.
  useEffect(() => {
    setRemarkName(values.remarkName);
    setNotes(notesText);
    setFavorite(clientIsFavorite);
    setVip(clientIsVip);
    labels.cancel();
    // eslint-disable-next-line react-hooks/exhaustive-deps -- new inputs cancel the label edit; the label editor's own changes do not.
  }, [values.id, clientIsFavorite, clientIsVip, values.remarkName, notesText]);

  // A label change made elsewhere (another window, a colleague's push through the sync) shows here.
  // eslint-disable-next-line react-hooks/exhaustive-deps -- the subscription follows the reload function, not the label editor's other state.
  useEffect(() => facade.subscribeClientChanges(() => void labels.reload()), [facade, labels.reload]);

  const tabs = useMemo<ProfileTab[]>(
    () => [
      { id: 'details', kind: 'native', label: t('profile.tabs.details') },
      ...(restricted ? [] : [{ id: 'tasks', kind: 'native' as const, label: t('profile.tabs.tasks') }]),
      ...extraTabs.map((tab): ProfileTab => ({ id: `extra:${tab.id}`, kind: 'extra', label: tab.label })),
    ],
    [t, restricted, extraTabs],
  );
  const nativeTabs = useMemo(() => tabs.filter((tab) => tab.kind === 'native'), [tabs]);
  const dynamicTabs = useMemo(() => tabs.filter((tab) => tab.kind !== 'native'), [tabs]);
  const [active, setActive] = useState(() => initialProfileTab({ seed: tabOrderSeed, activeExtraTabId, initialTab, restricted }));
  const [recent, setRecent] = useState<string[]>(() => recentWithSeed(activeExtraTabId ? [`extra:${activeExtraTabId}`] : [], tabOrderSeed?.tabIds ?? [], 'details'));
  // A new seed (the container's tabs arrived later) makes its tab active and puts its ids in front.
  const seedKey = tabOrderSeed ? JSON.stringify(tabOrderSeed) : '';
  const seedSeen = useRef(seedKey);
  useEffect(() => {
    if (seedKey === seedSeen.current) return;
    seedSeen.current = seedKey;
    if (!tabOrderSeed) return;
    const ids = tabOrderSeed.tabIds ?? [];
    const first = tabOrderSeed.activeTabId ?? ids[0];
    if (first) setActive(first);
    setRecent((r) => recentWithSeed(r, ids, 'details'));
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the seed is compared by its content, not by identity.
  }, [seedKey]);
  const shownTab = keptProfileTab(active, tabs, restricted);
  const select = (tab: ProfileTab) => {
    setActive(tab.id);
    setRecent((r) => recentAfterActivate(r, tab.id, 'details'));
    onExtraTabActivate?.(tab.kind === 'extra' ? tab.id.slice('extra:'.length) : null);
  };

  const displayName = customerDisplayName(values.name, remarkName);

  /** The mark shows its next state at once and its old one again when the container's call throws; a toast says how it went unless the container showed its own. */
  const flipMark = async (mark: CustomerMark, next: boolean, show: (on: boolean) => void, call: (next: boolean) => Promise<ToggleResult> | undefined, failureLog: string) => {
    show(next);
    try {
      const result = await call(next);
      if (!result?.handledToast) toast.success(chatText(markToastKey(mark, next, false)));
    } catch (error) {
      show(!next);
      if (!alreadyReported(error)) toast.error(chatText(markToastKey(mark, next, true)));
      console.warn(TAG, failureLog, error);
    }
  };

  const toggleFavorite = async () => {
    console.info(TAG, '點擊收藏按鈕', { id: values.id, serviceNumberId: values.serviceNumberId, favorite, restricted, contactType });
    if (restricted) {
      console.info(TAG, '收藏切換中止：客戶詳情操作受限');
      return;
    }
    await flipMark('favorite', !favorite, setFavorite, (next) => onToggleFavorite?.(next, next ? undefined : detail?.favoriteItem?.id), '切換收藏失敗');
  };

  const toggleVip = async () => {
    if (restricted) return;
    await flipMark('vip', !vip, setVip, (next) => onToggleVip?.(next), '切換 VIP 失敗');
  };

  const sendMessage = async () => {
    if (!onNavigateToCustomerChatRoom || !values.id || !values.serviceNumberId) return;
    const room = await customersApi().resolveChatRoom({ id: values.id, chatRoomId: roomId, serviceNumberId: values.serviceNumberId }).catch(() => null);
    if (!room) toast.error(t('common.noChatRoom'));
    else onNavigateToCustomerChatRoom(room, false);
  };

  const saveRemark = async (name: string): Promise<boolean> => {
    if (!name) {
      toast.error(t('profile.remark.required'));
      return false;
    }
    if (!(await facade.updateTenantContact({ id: values.id, alias: name }).catch(() => false))) {
      toast.error(t('profile.remark.saveFailed'));
      return false;
    }
    setRemarkName(name);
    setAlias(name);
    return true;
  };

  const saveNotes = async (text: string): Promise<boolean> => {
    if (!(await facade.updateTenantContact({ id: values.id, description: text }).catch(() => false))) {
      toast.error(t('profile.notes.saveFailed'));
      return false;
    }
    setNotes(text);
    return true;
  };

  const extra = shownTab.startsWith('extra:') ? extraTabs.find((tab) => `extra:${tab.id}` === shownTab) : undefined;

  return (
    <div className="flex h-full min-h-0 flex-col bg-white" data-testid="crm-customer-profile" data-customer-id={values.id}>
      <div className="flex shrink-0 items-center border-b">
        <AdaptiveTabStrip
          className="min-w-0 flex-1"
          nativeTabs={nativeTabs}
          dynamicTabs={dynamicTabs}
          activeTabId={shownTab}
          recentTabIds={recent}
          onSelect={select}
          getLabel={(tab) => tab.label}
          getTestId={(tab) => `crm-customer-detail-tab-${tab.id}`}
          overflowLabel={t('profile.actions.allTabs')}
          closeLabel={t('common.close')}
          stripTestId="crm-customer-detail-tabs"
        />
        {onClose && !hideCloseButton ? (
          <button type="button" aria-label={t('common.close')} className="shrink-0 px-2 py-2 text-slate-500 hover:text-slate-800" onClick={onClose}>
            <X className="size-4" />
          </button>
        ) : null}
      </div>
      <div className="min-h-0 flex-1 overflow-y-auto">
        {shownTab === 'details' ? (
          <div className="space-y-5 p-4">
            <header className="flex flex-col items-center gap-2 text-center">
              <CustomerAvatar avatar={values.avatar} name={displayName} sizeClass="size-24" />
              <div className="flex max-w-full items-center gap-2">
                <h3 className="truncate text-lg font-semibold text-slate-800" data-testid="crm-profile-name">{values.name || t('common.unknownCustomer')}</h3>
                {anonymous ? <span className="rounded bg-slate-100 px-1.5 text-xs text-slate-500">{t('profile.anonymous')}</span> : null}
              </div>
              <button
                type="button"
                aria-label={t('profile.remark.editAria')}
                className="max-w-full truncate text-sm text-blue-600 hover:text-blue-800"
                onClick={() => setRemarkOpen(true)}
                data-testid="crm-profile-remark"
              >
                {remarkName.trim() ? t('profile.remark.prefix', { name: remarkName }) : t('profile.remark.set')}
              </button>
              <div className="flex gap-2">
                <button
                  type="button"
                  aria-label={t('profile.actions.favorite')}
                  aria-pressed={favorite}
                  title={t(favorite ? 'profile.actions.favoriteActiveTitle' : 'profile.actions.favoriteTitle')}
                  className="rounded-full border p-2 hover:bg-slate-50 disabled:opacity-40"
                  disabled={restricted}
                  onClick={() => void toggleFavorite()}
                  data-testid="crm-profile-favorite"
                >
                  <Star className="size-4" fill={favorite ? '#facc15' : 'none'} stroke={favorite ? '#eab308' : 'currentColor'} />
                </button>
                <button
                  type="button"
                  aria-label="VIP"
                  aria-pressed={vip}
                  title={t(vip ? 'profile.actions.vipActiveTitle' : 'profile.actions.vipTitle')}
                  className={`rounded-full border p-2 hover:bg-slate-50 disabled:opacity-40 ${vip ? 'text-[#9c27b0]' : 'text-slate-500'}`}
                  disabled={restricted}
                  onClick={() => void toggleVip()}
                  data-testid="crm-profile-vip"
                >
                  <Crown className="size-4" />
                </button>
                {showMessageAction ? (
                  <button type="button" className="inline-flex items-center gap-1 rounded-full border px-3 py-1.5 text-sm text-slate-700 hover:bg-slate-50" onClick={() => void sendMessage()} data-testid="crm-profile-send-message">
                    <MessageSquare className="size-4" />
                    {t('profile.actions.sendMessage')}
                  </button>
                ) : null}
              </div>
            </header>
            <section className="space-y-1 text-sm">
              <h4 className="font-semibold text-slate-700">{t('profile.contact.title')}</h4>
              <p className="flex justify-between gap-2"><span className="text-slate-500">{t('profile.contact.phone')}</span><span className="truncate text-slate-700">{values.phone || t('common.unfilled')}</span></p>
              <p className="flex justify-between gap-2"><span className="text-slate-500">{t('profile.contact.email')}</span><span className="truncate text-slate-700">{values.email || t('common.unfilled')}</span></p>
            </section>
            <ProfileLabelsBlock labels={labels} editable={!restricted} />
            <ProfileNotes notes={notes} onSave={saveNotes} />
          </div>
        ) : shownTab === 'tasks' ? (
          <div className="space-y-2 p-3">
            <div className="flex items-center justify-between">
              <h4 className="text-sm font-semibold text-slate-700">{t('profile.tasksTitle', { customerName: remarkName || values.name, count: tasks.length })}</h4>
              {roomId && (
                <button type="button" className="rounded-md border px-2 py-1 text-xs hover:bg-slate-50" onClick={() => setCreatingTask(true)} data-testid="profile-create-task">
                  {taskText('form.createTitle')}
                </button>
              )}
            </div>
            <TaskRoomList tasks={tasks} onTaskClick={(id) => onTaskClick?.(id)} emptyPlaceholder={t('profile.tasksEmpty')} />
            {roomId && (
              <CreateCustomerTaskDialog
                open={creatingTask}
                onOpenChange={setCreatingTask}
                customer={{ roomId, roomName: remarkName || values.name, ...(values.id ? { id: values.id } : {}), ...(values.name ? { name: values.name } : {}), ...(values.avatar ? { avatar: values.avatar } : {}) }}
              />
            )}
          </div>
        ) : (
          <div className="h-full">{extra?.content ?? <p className="p-4 text-sm text-slate-400">{t('profile.nuboEmpty')}</p>}</div>
        )}
      </div>
      <RemarkDialog
        open={remarkOpen}
        onOpenChange={setRemarkOpen}
        initialDraft={remarkName || detail?.alias || ''}
        scopes={detail?.scopes ?? []}
        avatar={detail?.avatarId?.trim() || values.avatar}
        name={displayName}
        onSave={saveRemark}
      />
      <LimitAlert alert={limitAlert} onClose={() => setLimitAlert(null)} />
    </div>
  );
}
