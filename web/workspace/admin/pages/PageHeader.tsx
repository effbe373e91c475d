// The head of an administration page: an optional eyebrow, its title and description, and what stands
// beside them on the right (the page's main button or a badge).
import type { ReactNode } from 'react';

export function PageHeader({ eyebrow, title, description, children }: { eyebrow?: string; title: string; description: ReactNode; children?: ReactNode }) {
  return (
    <header className="flex items-start justify-between gap-2">
      <div>
        {eyebrow ? <p className="text-xs uppercase tracking-wide text-slate-400">{eyebrow}</p> : null}
        <h3 className="text-base font-semibold text-slate-900">{title}</h3>
        <p className="text-xs text-slate-500">{description}</p>
      </div>
      {children}
    </header>
  );
}
