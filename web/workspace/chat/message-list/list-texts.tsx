// The `chat` texts for the rows. Rows mount and unmount all the time while the list scrolls; one
// translation hook for the whole list is much cheaper than one per bubble part.
import { createContext, useContext, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import type { Translate } from '../previews/context';

const RowTexts = createContext<Translate | null>(null);

export function RowTextsProvider({ children }: { children: ReactNode }) {
  const { t } = useTranslation('chat');
  return <RowTexts.Provider value={t as Translate}>{children}</RowTexts.Provider>;
}

export function useRowT(): Translate {
  const t = useContext(RowTexts);
  if (!t) throw new Error('message rows are drawn inside the message list');
  return t;
}
