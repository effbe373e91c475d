// The label cloud: every label sized by its customers; a cloud with more than fits folds behind "展開更多".
import { useLayoutEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { cn } from '@/ui/cn';
import { cloudOverflows, tagCloudLayout, type AdminTag } from './tag-rules';

interface Props {
  tags: readonly AdminTag[] | null;
  selectedId: string | null;
  onSelect(id: string): void;
}

export function TagCloud({ tags, selectedId, onSelect }: Props) {
  const { t } = useTranslation('tenant');
  const items = useMemo(() => tagCloudLayout(tags ?? []), [tags]);
  const [expanded, setExpanded] = useState(false);
  const [overflowing, setOverflowing] = useState(false);
  const box = useRef<HTMLDivElement>(null);

  useLayoutEffect(() => {
    const element = box.current;
    if (!element) return;
    const measure = () => {
      const buttons = [...element.querySelectorAll('button')].map((b) => b.getBoundingClientRect());
      setOverflowing(cloudOverflows(element.getBoundingClientRect(), buttons, element, items.length));
    };
    measure();
    const observer = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(measure);
    observer?.observe(element);
    window.addEventListener('resize', measure);
    return () => {
      observer?.disconnect();
      window.removeEventListener('resize', measure);
    };
  }, [items]);

  return (
    <section className="space-y-2 rounded-lg border p-3">
      <header className="flex items-center justify-between">
        <h4 className="text-sm font-semibold text-slate-700">{t('tagsTab.cloud.title')}</h4>
        <span className="text-xs text-slate-500" data-testid="tags-count">{tags ? t('tagsTab.cloud.count', { count: tags.length }) : t('tagsTab.cloud.loading')}</span>
        {overflowing || expanded ? (
          <button type="button" className="text-xs text-sky-600" onClick={() => setExpanded(!expanded)} data-testid="tags-cloud-toggle">
            {expanded ? t('tagsTab.cloud.collapse') : t('tagsTab.cloud.expand')}
          </button>
        ) : null}
      </header>
      <div ref={box} className={cn('flex flex-wrap items-center justify-center gap-3 p-2', expanded ? 'max-h-80 overflow-y-auto' : 'max-h-40 overflow-hidden')} data-testid="tags-cloud-container">
        {items.length === 0 ? <p className="text-sm text-slate-500">{t('tagsTab.cloud.empty')}</p> : null}
        {items.map((item) => (
          <button
            key={item.tag.id}
            type="button"
            className={cn('rounded-full px-2 py-0.5 font-medium transition', item.tag.id === selectedId && 'ring-2 ring-offset-1')}
            style={{
              fontSize: item.fontSize, opacity: item.opacity, zIndex: item.zIndex, color: item.colour, textShadow: `0 0 8px ${item.colour}30`,
              transform: `translate(${item.offsetX}px, ${item.offsetY}px) rotate(${item.rotate}deg)`,
            }}
            onClick={() => {
              onSelect(item.tag.id);
              setExpanded(true);
            }}
            data-testid={`tags-cloud-item-${item.tag.id}`}
            data-selected={item.tag.id === selectedId}
          >
            {item.tag.name}
            <sup className="ml-0.5 text-[10px]">{item.count}</sup>
          </button>
        ))}
      </div>
    </section>
  );
}
