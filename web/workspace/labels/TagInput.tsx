// The label entry field: type to find a label or create one, Enter takes the first suggestion. Names are
// at most ten characters, counted once an IME composition has ended so a half-typed syllable is never cut.
import * as Popover from '@radix-ui/react-popover';
import { Check, FolderOpen, Plus, X } from 'lucide-react';
import { useRef, useState, type ChangeEvent, type CompositionEvent, type KeyboardEvent } from 'react';
import { useTranslation } from 'react-i18next';
import {
  atTagLimit, capCodePoints, codePointLength, colorOfLabel, TAG_COUNTER_FROM, TAG_NAME_MAX_LENGTH, tagSuggestions, tagToAdd, type LabelOption,
} from './label-rules';
import { cn } from '@/ui/cn';
import { layer } from '@/ui/layers';

export interface TagInputProps {
  allTags: LabelOption[];
  selectedTags: string[];
  onTagAdd(name: string): void;
  onBrowseClick(): void;
  placeholder?: string;
  maxTags?: number;
}

export function TagInput({ allTags, selectedTags, onTagAdd, onBrowseClick, placeholder, maxTags }: TagInputProps) {
  const { t } = useTranslation('crm');
  const [value, setValue] = useState('');
  const [open, setOpen] = useState(false);
  const composing = useRef(false);
  const root = useRef<HTMLDivElement>(null);
  const full = atTagLimit(selectedTags.length, maxTags);
  const { matches, first, canCreate } = tagSuggestions(allTags, selectedTags, value);
  const length = codePointLength(value);

  const add = (name: string) => {
    const next = tagToAdd(name, selectedTags, maxTags);
    if (next === null) return;
    onTagAdd(next);
    setValue('');
    setOpen(false);
  };

  const onChange = (event: ChangeEvent<HTMLInputElement>) => {
    const text = event.target.value;
    setOpen(true);
    // While the IME composes, the text is not final yet: the cap applies when the composition ends.
    if (composing.current) setValue(text);
    else if (codePointLength(text) <= TAG_NAME_MAX_LENGTH) setValue(text);
  };

  const onCompositionEnd = (event: CompositionEvent<HTMLInputElement>) => {
    composing.current = false;
    setValue(capCodePoints(event.currentTarget.value, TAG_NAME_MAX_LENGTH));
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.nativeEvent.isComposing || composing.current) return;
    if (event.key === 'Enter') {
      event.preventDefault();
      if (first) add(first.name);
      else if (canCreate) add(value);
    } else if (event.key === 'Escape') {
      event.preventDefault();
      event.stopPropagation();
      setValue('');
      setOpen(false);
    }
  };

  const shown = open && value.trim() !== '';
  return (
    // While it holds text, Escape belongs to the field (clearing it): a dialog around it stays open.
    <div ref={root} className="relative w-full" data-testid="tag-input" data-escape-own={value !== '' ? '' : undefined}>
      <Popover.Root open={shown} onOpenChange={(next) => !next && setOpen(false)}>
      <Popover.Anchor asChild>
      <div className="flex items-center gap-1 rounded-md border border-slate-200 bg-white px-2">
        <input
          className="h-9 min-w-0 flex-1 bg-transparent text-sm outline-none disabled:cursor-not-allowed"
          data-testid="tag-input-field"
          value={value}
          disabled={full}
          placeholder={full ? t('tagInput.maxTags', { count: maxTags }) : placeholder ?? t('tagInput.placeholder')}
          onChange={onChange}
          onFocus={() => setOpen(true)}
          onKeyDown={onKeyDown}
          onCompositionStart={() => {
            composing.current = true;
          }}
          onCompositionEnd={onCompositionEnd}
        />
        {length >= TAG_COUNTER_FROM && (
          <span className="text-xs text-slate-400" data-testid="tag-input-counter">{`${length}/${TAG_NAME_MAX_LENGTH}`}</span>
        )}
        {value !== '' && (
          <button type="button" aria-label={t('tagInput.clearAria')} title={t('tagInput.clearAria')} className="text-slate-400 hover:text-slate-600" onClick={() => setValue('')}>
            <X className="size-4" />
          </button>
        )}
        <button type="button" aria-label={t('tagInput.browseAria')} title={t('tagInput.browseAria')} className="text-slate-500 hover:text-slate-700" onClick={onBrowseClick}>
          <FolderOpen className="size-4" />
        </button>
      </div>
      </Popover.Anchor>
      {/* The suggestions lie on the pop-over layer, over the dialog or drawer the field sits in; typing
          stays in the field, and a press on the field itself leaves them open. */}
      <Popover.Portal>
        <Popover.Content
          align="start"
          sideOffset={4}
          onOpenAutoFocus={(event) => event.preventDefault()}
          onCloseAutoFocus={(event) => event.preventDefault()}
          onInteractOutside={(event) => {
            if (root.current?.contains(event.target as Node)) event.preventDefault();
          }}
          className={cn(layer.menu, 'rounded-md border border-slate-200 bg-white shadow-lg')}
          style={{ width: 'var(--radix-popover-trigger-width)' }}
          data-testid="tag-input-list"
        >
          {matches.length > 0 ? (
            <>
              <div className="flex items-center justify-between px-3 py-1.5 text-xs text-slate-500">
                <span>{`📂 ${t('tagInput.existing', { count: matches.length })}`}</span>
                {full && <span className="text-amber-600">{t('tagInput.limitReached')}</span>}
              </div>
              <ul className="max-h-60 overflow-y-auto py-1">
                {matches.map((tag, index) => {
                  const chosen = selectedTags.includes(tag.name);
                  return (
                    <li key={tag.id}>
                      <button
                        type="button"
                        disabled={chosen || full}
                        className="flex w-full items-center gap-2 px-3 py-1.5 text-left text-sm hover:bg-slate-50 disabled:opacity-50"
                        onClick={() => add(tag.name)}
                      >
                        <span className="size-2.5 shrink-0 rounded-full" style={{ backgroundColor: colorOfLabel(tag, index) }} />
                        <span className="flex-1 truncate">{tag.name}</span>
                        {chosen && <Check className="size-4 text-emerald-600" />}
                      </button>
                    </li>
                  );
                })}
              </ul>
            </>
          ) : (
            <div className="space-y-2 px-3 py-2 text-sm">
              <p className="text-slate-500">{t('tagInput.notFound')}</p>
              <button
                type="button"
                data-testid="tag-input-create"
                disabled={!canCreate || full}
                className="flex w-full items-center gap-2 rounded-md bg-indigo-50 px-2 py-1.5 text-left text-indigo-700 hover:bg-indigo-100 disabled:opacity-50"
                onClick={() => add(value)}
              >
                <Plus className="size-4" />
                <span>{`${t('tagInput.create')} 「${value.trim() || t('tagInput.unnamed')}」`}</span>
              </button>
              <p className="text-xs text-slate-400">{t('tagInput.createHint')}</p>
            </div>
          )}
        </Popover.Content>
      </Popover.Portal>
      </Popover.Root>
    </div>
  );
}
