// The bottom of a chat window: the text input with its buttons, the tray of the pending attachment,
// the emoji and sticker picker and the voice recorder. Everything it sends goes through the window's
// sending pipeline (`onSend`, else the chat store's `sendMessage`).
import * as DropdownMenu from '@radix-ui/react-dropdown-menu';
import * as Popover from '@radix-ui/react-popover';
import { Image as ImageIcon, Menu, Mic, Paperclip, Plus, Scissors, Send as SendIcon, Smile } from 'lucide-react';
import { useCallback, useEffect, useRef, useState, type KeyboardEvent, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { toast } from 'sonner';
import type { SendInput } from '@/workspace/chat/send-input';
import { localMessageId } from '@/workspace/chat/message-merge';
import { useChatStore } from '@/workspace/chat/chat-store';
import { consultRoute, useComposerBridge } from '@/workspace/chat/panel/ai/composer-bridge';
import { captureVideoStill } from '@/workspace/chat/media';
import { attachmentJob, type JobFailure } from './attachment-jobs';
import { AttachmentTray } from './AttachmentTray';
import { MEDIA_INPUT_ACCEPT, pickMediaFiles, pickWithFallback } from '@/desktop/media-picker';
import { ScreenshotSettingsDialog, useScreenshotService } from '@/desktop/screenshot';
import { composerTransport } from './composer-services';
import { EmojiStickerPicker } from './EmojiStickerPicker';
import { voiceFileName } from './recorder-rules';
import { watchStoredMessage } from './stored-message';
import { enterAction, insertLineBreak, restoreRefusedText } from './send-keys';
import { useUploadQueue } from './upload-queue';
import type { UploadKind } from './upload-rules';
import { useOutsideClose } from './use-outside-close';
import { cn } from '@/ui/cn';
import { layer } from '@/ui/layers';
import { usePendingAttachment } from './use-pending-attachment';
import type { ShownSticker } from './use-sticker-packages';
import { useVoiceRecorder } from './use-voice-recorder';
import { VoiceBar } from './VoiceBar';

export const SEND_STILL_TIMEOUT_MS = 1500;

/** A switch of the window that the compact menu shows (AI suggestions, the profile panel). */
export interface ComposerToggle {
  on: boolean;
  toggle(): void;
}

export interface ComposerProps {
  roomId: string;
  disabled?: boolean;
  /** Three or more windows: the buttons go into one menu. */
  compact?: boolean;
  placeholder?: string;
  replyToId?: string;
  /** The window's sending pipeline; without one the chat store sends. */
  onSend?: (input: SendInput) => Promise<unknown>;
  /** The window is no longer the active one: the picker closes. */
  active?: boolean;
  /** Items of the compact menu that belong to the window. */
  aiSuggestions?: ComposerToggle;
  profilePanel?: ComposerToggle;
  onOpenFilter?: () => void;
}

const iconButton = 'inline-flex size-8 shrink-0 items-center justify-center rounded-md text-slate-500 hover:bg-slate-100 hover:text-slate-800 disabled:pointer-events-none disabled:opacity-40';

function errorMessage(error: unknown): string {
  return error instanceof Error ? error.message : typeof error === 'string' ? error : '';
}

function MenuItem({ testId, onClick, children }: { testId: string; onClick(): void; children: ReactNode }) {
  return (
    <DropdownMenu.Item data-testid={testId} className="flex w-full cursor-pointer items-center gap-2 px-3 py-1.5 text-left text-sm outline-none data-[highlighted]:bg-slate-100" onSelect={onClick}>
      {children}
    </DropdownMenu.Item>
  );
}

/**
 * The "+" panel and the compact window's menu: portalled over every window and panel, closed by a press
 * or a focus anywhere else, so a dialog that opens never has it left standing behind.
 */
function PanelMenu({ open, onOpenChange, label, icon, buttonTestId, disabled, testId, children }: {
  open: boolean;
  onOpenChange(open: boolean): void;
  label: string;
  icon: ReactNode;
  buttonTestId: string;
  disabled: boolean;
  testId: string;
  children: ReactNode;
}) {
  return (
    <DropdownMenu.Root open={open} onOpenChange={onOpenChange} modal={false}>
      <DropdownMenu.Trigger asChild>
        <button type="button" data-testid={buttonTestId} aria-label={label} title={label} disabled={disabled} className={iconButton}>
          {icon}
        </button>
      </DropdownMenu.Trigger>
      <DropdownMenu.Portal>
        <DropdownMenu.Content side="top" align="end" sideOffset={8} data-testid={testId} className={cn(layer.menu, 'min-w-40 rounded-lg border border-slate-200 bg-white py-1 shadow-lg')}>
          {children}
        </DropdownMenu.Content>
      </DropdownMenu.Portal>
    </DropdownMenu.Root>
  );
}

export function Composer(props: ComposerProps) {
  const { roomId, disabled = false, compact = false, placeholder, replyToId, onSend, active = true } = props;
  const { t } = useTranslation('chat');
  const [text, setText] = useState('');
  const [sendingText, setSendingText] = useState(false);
  const [panel, setPanel] = useState<'none' | 'attach' | 'menu'>('none');
  const [pickerOpen, setPickerOpen] = useState(false);
  const [sendingAttachment, setSendingAttachment] = useState(false);
  const input = useRef<HTMLTextAreaElement>(null);
  const shownText = useRef(text);
  shownText.current = text;
  const mediaInput = useRef<HTMLInputElement>(null);
  const fileInput = useRef<HTMLInputElement>(null);
  const panelButton = useRef<HTMLDivElement>(null);
  const pickerRef = useRef<HTMLDivElement>(null);
  const inflight = useRef(new Set<string>());
  const tray = usePendingAttachment();
  const recorder = useVoiceRecorder();
  // The capture hands its picture to the tray; a locked (merged) room captures nothing.
  const screenshot = useScreenshotService({ addPendingAttachment: tray.add, isMerged: () => disabled });

  const send = useCallback((message: SendInput) => (onSend ? onSend(message) : useChatStore.getState().sendMessage(message)), [onSend]);
  const closePicker = useCallback(() => setPickerOpen(false), []);
  useOutsideClose(pickerOpen, closePicker, pickerRef, panelButton);

  // A window that goes inactive or read-only closes its picker.
  useEffect(() => {
    if (active && !disabled) return;
    setPanel('none');
    setPickerOpen(false);
  }, [active, disabled]);

  const failure = useCallback(({ stage, error }: JobFailure) => {
    toast.error(errorMessage(error) || t(stage === 'upload' ? 'composer.errors.uploadFailed' : 'composer.errors.sendFailed'));
  }, [t]);

  const enqueue = useCallback((request: { file: File; kind: UploadKind; previewUrl?: string; posterUrl?: string; duration?: number }) => {
    const task = useUploadQueue.getState().enqueue(attachmentJob({ roomId, replyToId, ...request }, composerTransport, send, failure));
    if (task.status === 'rejected') toast.error(t('composer.errors.tooManyUploads'));
  }, [roomId, replyToId, send, failure, t]);

  const sendText = useCallback(async () => {
    const raw = text;
    const body = raw.trim();
    if (!body || disabled) return;
    // While the AI consult panel is open the text goes to the AI; a failed question gets its text back.
    const toAi = consultRoute(roomId, t('aiConsult.me'));
    if (toAi) {
      setText('');
      input.current?.focus();
      toAi(body).catch((error: unknown) => {
        setText((current) => current || raw);
        const message = errorMessage(error);
        if (message) toast.error(message);
      });
      return;
    }
    const guard = `${replyToId ?? ''}\u0000${body}`;
    if (inflight.current.has(guard)) return;
    inflight.current.add(guard);
    setSendingText(true);
    const id = localMessageId(roomId);
    // The text leaves the input once its message is stored (shown as sending); a send that is refused
    // afterwards puts it back.
    let left = false;
    const stop = watchStoredMessage(roomId, id, () => {
      // Text changed meanwhile is the agent's next message: it stays.
      if (shownText.current === raw) {
        left = true;
        setText('');
      }
    });
    input.current?.focus();
    let refused = false;
    try {
      // The store's send answers nothing when the backend refused the message.
      refused = (await send({ roomId, type: 'text', text: body, id, ...(replyToId ? { replyToId } : {}) })) === undefined;
    } catch (error) {
      refused = true;
      const message = errorMessage(error);
      if (message) toast.error(message);
    } finally {
      stop();
      inflight.current.delete(guard);
      setSendingText(inflight.current.size > 0);
    }
    if (refused && left) setText((current) => restoreRefusedText(raw, current));
  }, [text, disabled, replyToId, roomId, send, t]);

  // Choosing a message to reply to hands the keyboard to the input, so the reply can be typed at once.
  useEffect(() => {
    if (replyToId) input.current?.focus();
  }, [replyToId]);

  // "Quote and edit" of the AI panels, and editing a recalled message again, put a text into the input.
  const inserted = useComposerBridge((s) => s.inserts[roomId]);
  useEffect(() => {
    if (!inserted) return;
    setText(inserted.text);
    input.current?.focus();
    useComposerBridge.getState().taken(roomId);
  }, [inserted, roomId]);
  // The consult's placeholder goes before the window's, except in a read-only (disabled) window.
  const consultOpen = useComposerBridge((s) => !!s.consultOpen[roomId]);

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    const action = enterAction({
      key: event.key, shiftKey: event.shiftKey, ctrlKey: event.ctrlKey, isComposing: event.nativeEvent.isComposing, keyCode: event.keyCode,
    });
    if (action === 'send') {
      event.preventDefault();
      void sendText();
    } else if (action === 'insert-line') {
      event.preventDefault();
      const field = event.currentTarget;
      const next = insertLineBreak(field.value, field.selectionStart, field.selectionEnd);
      setText(next.text);
      requestAnimationFrame(() => field.setSelectionRange(next.caret, next.caret));
    }
  };

  const sendPending = async () => {
    const attachment = tray.handOver();
    if (!attachment?.file) {
      toast.error(t('composer.errors.attachmentMissing'));
      return;
    }
    setSendingAttachment(true);
    try {
      let posterUrl = attachment.posterUrl;
      if (attachment.type === 'video' && !posterUrl) posterUrl = (await captureVideoStill(attachment.url, { timeoutMs: SEND_STILL_TIMEOUT_MS })) ?? undefined;
      enqueue({ file: attachment.file, kind: attachment.type, previewUrl: attachment.url, ...(posterUrl ? { posterUrl } : {}) });
    } finally {
      setSendingAttachment(false);
    }
  };

  const pickMedia = async () => {
    setPanel('none');
    await pickWithFallback(() => pickMediaFiles(t('composer.sendImage')), (file) => tray.choose(file), () => mediaInput.current?.click());
  };

  const sendRecording = () => {
    const recording = recorder.take();
    if (!recording) return;
    const file = new File([recording.blob], voiceFileName(recording.mimeType), { type: recording.mimeType || recording.blob.type });
    enqueue({ file, kind: 'voice', duration: recording.duration });
  };

  const sendSticker = (sticker: ShownSticker) => {
    setPickerOpen(false);
    if (!sticker.url && !sticker.fileId) {
      toast.error(t('composer.stickers.invalid'));
      return;
    }
    // The picture is resolved from the package again wherever it is shown; a page-local address is never sent.
    const fileUrl = /^https?:/i.test(sticker.url) ? sticker.url : undefined;
    void send({
      roomId, type: 'sticker', text: '',
      attachment: { stickerId: sticker.id, packageId: sticker.packageId, fileId: sticker.fileId, fileName: `sticker-${sticker.id}`, mimeType: 'image/webp', ...(fileUrl ? { fileUrl } : {}) },
    }).catch((error: unknown) => {
      const message = errorMessage(error);
      if (message) toast.error(message);
    });
  };

  const hasText = text.trim().length > 0;
  const recorderBusy = recorder.phase !== 'idle';
  const showVoice = !hasText && !recorderBusy;
  const showSend = hasText && !recorderBusy;
  const togglePicker = () => {
    setPanel('none');
    setPickerOpen((open) => !open);
  };

  return (
    <Popover.Root open={pickerOpen} onOpenChange={(open) => !open && closePicker()}>
    <Popover.Anchor asChild>
    <div data-testid="composer" className="relative border-t border-slate-200 bg-white">
      {tray.pending && <AttachmentTray attachment={tray.pending} sending={sendingAttachment} onRemove={tray.clear} onSend={() => void sendPending()} />}
      <VoiceBar recorder={recorder} onSend={sendRecording} onOpenSettings={() => void screenshot.openSystemSettings('microphone')} />
      <ScreenshotSettingsDialog service={screenshot} />
      {/* The picker lies above the composer on the pop-over layer, portalled out of the window, so no
          neighbouring window or panel covers it. A press outside it closes it (below), never the library. */}
      <Popover.Portal>
        <Popover.Content
          side="top"
          align="start"
          sideOffset={8}
          alignOffset={8}
          onOpenAutoFocus={(event) => event.preventDefault()}
          onCloseAutoFocus={(event) => event.preventDefault()}
          onInteractOutside={(event) => event.preventDefault()}
          className={layer.menu}
          style={{ width: 'min(680px, calc(var(--radix-popover-trigger-width) - 1rem))' }}
          data-picker-room={roomId}
        >
          <EmojiStickerPicker
            ref={pickerRef}
            onEmoji={(emoji) => {
              setText((current) => current + emoji);
              setPickerOpen(false);
              input.current?.focus();
            }}
            onSticker={sendSticker}
          />
        </Popover.Content>
      </Popover.Portal>
      <div className="flex items-end gap-1 p-2">
        <textarea
          ref={input}
          data-testid="composer-input"
          value={text}
          disabled={disabled}
          placeholder={consultOpen && !disabled ? t('input.aiConsultPlaceholder') : placeholder ?? t('input.defaultPlaceholder')}
          onChange={(event) => setText(event.target.value)}
          onKeyDown={onKeyDown}
          className="min-h-[72px] flex-1 resize-none bg-transparent px-2 py-1 text-sm leading-[1.4] outline-none disabled:cursor-not-allowed"
        />
        <div ref={panelButton} className="relative flex items-center gap-0.5">
          {compact ? (
            <PanelMenu
              open={panel === 'menu'}
              onOpenChange={(open) => setPanel(open ? 'menu' : 'none')}
              testId="composer-menu-panel"
              buttonTestId="composer-menu"
              label={t('composer.menu')}
              icon={<Menu className="size-5" />}
              disabled={disabled}
            >
              {props.aiSuggestions && (
                <MenuItem testId="composer-menu-ai" onClick={() => { setPanel('none'); props.aiSuggestions?.toggle(); }}>
                  {t(props.aiSuggestions.on ? 'composer.closeAiSuggestions' : 'composer.openAiSuggestions')}
                </MenuItem>
              )}
              <MenuItem testId="composer-menu-emoji" onClick={togglePicker}>{t(pickerOpen ? 'composer.closeEmoji' : 'composer.openEmoji')}</MenuItem>
              <MenuItem testId="composer-menu-send-image" onClick={() => void pickMedia()}>{t('composer.sendImage')}</MenuItem>
              <MenuItem testId="composer-menu-file" onClick={() => { setPanel('none'); fileInput.current?.click(); }}>{t('composer.fileOption')}</MenuItem>
              <MenuItem testId="composer-menu-screenshot" onClick={() => { setPanel('none'); void screenshot.capture(); }}>{t('composer.screenshot')}</MenuItem>
              {props.profilePanel && (
                <MenuItem testId="composer-menu-profile" onClick={() => { setPanel('none'); props.profilePanel?.toggle(); }}>
                  {t(props.profilePanel.on ? 'composer.hideProfile' : 'composer.showProfile')}
                </MenuItem>
              )}
              {props.onOpenFilter && <MenuItem testId="composer-menu-filter" onClick={() => { setPanel('none'); props.onOpenFilter?.(); }}>{t('filter.title')}</MenuItem>}
            </PanelMenu>
          ) : (
            <>
              <PanelMenu
                open={panel === 'attach'}
                onOpenChange={(open) => setPanel(open ? 'attach' : 'none')}
                testId="composer-attach-panel"
                buttonTestId="composer-more-attachments"
                label={t('composer.moreAttachments')}
                icon={<Plus className="size-5" />}
                disabled={disabled}
              >
                <MenuItem testId="composer-attach-media" onClick={() => void pickMedia()}><ImageIcon className="size-4" />{t('composer.mediaOption')}</MenuItem>
                <MenuItem testId="composer-attach-file" onClick={() => { setPanel('none'); fileInput.current?.click(); }}><Paperclip className="size-4" />{t('composer.fileOption')}</MenuItem>
              </PanelMenu>
              <button type="button" data-testid="composer-send-image" aria-label={t('composer.sendImage')} title={t('composer.sendImage')} disabled={disabled} className={iconButton} onClick={() => void pickMedia()}>
                <ImageIcon className="size-5" />
              </button>
              <button type="button" data-testid="composer-screenshot" aria-label={t('composer.screenshot')} title={t('composer.screenshot')} disabled={disabled} className={iconButton} onClick={() => void screenshot.capture()}>
                <Scissors className="size-5" />
              </button>
              <button type="button" data-testid="composer-emoji-button" aria-label={t('composer.emoji')} title={t('composer.emoji')} disabled={disabled} className={iconButton} onClick={togglePicker}>
                <Smile className="size-5" />
              </button>
            </>
          )}
          {showVoice && (
            <button type="button" data-testid="composer-voice" aria-label={t('composer.voice')} title={t('composer.voice')} disabled={disabled} className={iconButton} onClick={() => void recorder.start()}>
              <Mic className="size-5" />
            </button>
          )}
          {showSend && (
            <button type="button" data-testid="composer-send" disabled={disabled || sendingText} className="inline-flex h-8 items-center gap-1 rounded-md bg-blue-500 px-3 text-sm text-white hover:bg-blue-600 disabled:opacity-50" onClick={() => void sendText()}>
              <SendIcon className="size-4" />
              {sendingText ? t('composer.sendingText') : t('composer.send')}
            </button>
          )}
        </div>
      </div>
      <input
        ref={mediaInput}
        type="file"
        accept={MEDIA_INPUT_ACCEPT}
        hidden
        data-testid="composer-media-input"
        onChange={(event) => {
          const file = event.target.files?.[0];
          event.target.value = '';
          if (file) tray.choose(file);
        }}
      />
      <input
        ref={fileInput}
        type="file"
        hidden
        data-testid="composer-file-input"
        onChange={(event) => {
          const file = event.target.files?.[0];
          event.target.value = '';
          if (file) enqueue({ file, kind: 'file' });
        }}
      />
    </div>
    </Popover.Anchor>
    </Popover.Root>
  );
}
