// "浮動按鈕樣式": the button's own icon, where the button sits on the customer's website, its size, colour
// and animation, with a preview of the button as visitors will see it.
import { useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { pickImageFile, pickWithFallback } from '@/desktop/media-picker';
import { cn } from '@/ui/cn';
import { Field } from '../Field';
import { ANIMATIONS, BUTTON_DIAMETER, BUTTON_SIZES, floatingProblems, type FloatWindow } from './webchat-settings';

const input = 'w-full rounded-md border px-2 py-1.5 text-sm';
const SIZE_KEYS = { small: 'small', medium: 'medium', large: 'large' } as const;
/** The unread count the preview's badge shows. */
const PREVIEW_UNREAD = 3;

/** A typed offset: what is not a number counts as 0, as the widget reads it. */
const offsetOf = (value: string) => (value.trim() === '' || Number.isNaN(Number(value)) ? 0 : Number(value));

interface Props {
  floating: FloatWindow;
  /** The icon shown: a newly chosen one, else the stored one; empty for none. */
  icon: string;
  iconText: string;
  /** Why the chosen icon file was not taken, else empty. */
  iconProblem: string;
  editable: boolean;
  onChange(floating: FloatWindow): void;
  onIconFile(file: File): void;
}

export function FloatingPanel({ floating, icon, iconText, iconProblem, editable, onChange, onIconFile }: Props) {
  const { t } = useTranslation('tenant');
  const fileInput = useRef<HTMLInputElement>(null);
  const problems = floatingProblems(floating);
  const set = <K extends keyof FloatWindow>(key: K, value: FloatWindow[K]) => onChange({ ...floating, [key]: value });
  const left = floating.position === 'left-bottom';
  const side = left ? 'leftOffset' : 'rightOffset';
  const diameter = BUTTON_DIAMETER[floating.buttonSize];
  const colourOk = !problems.badgeColor;
  return (
    <div className="grid gap-3" data-testid="tenant-webchat-floating">
      <div className="flex items-center gap-3">
        <button type="button" className="flex h-16 w-16 shrink-0 items-center justify-center overflow-hidden rounded-full border-2 border-dashed text-xs text-slate-500" disabled={!editable} onClick={() => void pickWithFallback(() => pickImageFile(t('webchat.floating.uploadIcon')), onIconFile, () => fileInput.current?.click())} aria-label={t('webchat.floating.uploadIcon')} data-testid="tenant-webchat-icon-upload">
          {icon ? <img src={icon} alt={t('webchat.floating.iconPreviewAlt')} className="h-full w-full object-cover" data-testid="tenant-webchat-icon-image" /> : '+'}
        </button>
        <div className="text-xs">
          <p className="font-semibold text-slate-700">{t('webchat.floating.iconConfig')}</p>
          <p className="text-slate-700">{t('webchat.floating.uploadIcon')}</p>
          <p className="text-slate-500">{t('webchat.floating.uploadHint')}</p>
          {iconProblem ? <p className="text-red-600" role="alert" data-testid="tenant-webchat-icon-problem">{iconProblem}</p> : null}
        </div>
        <input
          ref={fileInput}
          type="file"
          accept="image/*"
          className="hidden"
          onChange={(e) => {
            const file = e.target.files?.[0];
            e.target.value = '';
            if (file) onIconFile(file);
          }}
          data-testid="tenant-webchat-icon-input"
        />
      </div>
      <Field label={t('webchat.floating.positionTitle')}>
        <select className={input} value={floating.position} disabled={!editable} onChange={(e) => set('position', e.target.value === 'left-bottom' ? 'left-bottom' : 'right-bottom')} data-testid="tenant-webchat-position">
          <option value="left-bottom">{t('webchat.floating.position.leftBottom')}</option>
          <option value="right-bottom">{t('webchat.floating.position.rightBottom')}</option>
        </select>
      </Field>
      <div className="grid grid-cols-2 gap-2">
        <Field label={t('webchat.floating.bottomOffset')} problem={problems.bottomOffset ? t('webchat.validation.offset') : undefined}>
          <input className={input} inputMode="numeric" value={String(floating.bottomOffset)} disabled={!editable} onChange={(e) => set('bottomOffset', offsetOf(e.target.value))} data-testid="tenant-webchat-bottomOffset" />
        </Field>
        <Field label={t(`webchat.floating.${side}`)} problem={problems.sideOffset ? t('webchat.validation.offset') : undefined}>
          <input className={input} inputMode="numeric" value={String(floating[side])} disabled={!editable} onChange={(e) => set(side, offsetOf(e.target.value))} data-testid="tenant-webchat-sideOffset" />
        </Field>
      </div>
      <Field label={t('webchat.floating.buttonSize')}>
        <select className={input} value={floating.buttonSize} disabled={!editable} onChange={(e) => set('buttonSize', BUTTON_SIZES.find((s) => s === e.target.value) ?? 'medium')} data-testid="tenant-webchat-buttonSize">
          {BUTTON_SIZES.map((size) => <option key={size} value={size}>{`${t(`webchat.floating.size.${SIZE_KEYS[size]}`)} (${BUTTON_DIAMETER[size]}px)`}</option>)}
        </select>
      </Field>
      <Field label={t('webchat.floating.themeColor')} problem={problems.badgeColor ? t('webchat.validation.color') : undefined}>
        <div className="flex gap-2">
          <input type="color" aria-label={t('webchat.floating.themeColorPicker')} className="h-8 w-10 rounded border" value={colourOk && floating.badgeColor.length === 7 ? floating.badgeColor : '#1890ff'} disabled={!editable} onChange={(e) => set('badgeColor', e.target.value)} />
          <input className={input} value={floating.badgeColor} disabled={!editable} onChange={(e) => set('badgeColor', e.target.value)} data-testid="tenant-webchat-badgeColor" />
        </div>
      </Field>
      <Field label={t('webchat.floating.animationTitle')}>
        <select className={input} value={floating.animation} disabled={!editable} onChange={(e) => set('animation', ANIMATIONS.find((a) => a === e.target.value) ?? 'none')} data-testid="tenant-webchat-animation">
          {ANIMATIONS.map((a) => <option key={a} value={a}>{t(`webchat.animations.${a}`)}</option>)}
        </select>
      </Field>
      <div className="relative h-40 overflow-hidden rounded-md border bg-slate-50" aria-hidden="true">
        <span className={cn('absolute rounded-lg bg-white px-2 py-1 text-xs shadow', left ? 'left-4' : 'right-4')} style={{ bottom: Math.min(floating.bottomOffset, 60) + diameter + 8 }}>{t('webchat.floating.previewPrompt')}</span>
        <span
          className={cn('absolute flex items-center justify-center overflow-hidden rounded-full text-xs text-white shadow', left ? 'left-4' : 'right-4')}
          style={{ width: diameter, height: diameter, bottom: Math.min(floating.bottomOffset, 60), background: colourOk ? floating.badgeColor : '#1890ff' }}
          data-testid="tenant-webchat-button-preview"
        >
          {icon ? <img src={icon} alt={t('webchat.floating.buttonPreviewAlt')} className="h-full w-full object-cover" /> : iconText}
          <span className="absolute right-0 top-0 rounded-full bg-red-500 px-1 text-[10px]">{PREVIEW_UNREAD}</span>
        </span>
      </div>
    </div>
  );
}
