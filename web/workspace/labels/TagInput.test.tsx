import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { I18nextProvider } from 'react-i18next';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { createTranslationInstance } from '@/i18n';
import { TagDrawer } from './TagDrawer';
import { TagInput } from './TagInput';

const i18n = createTranslationInstance('zh-TW');
afterEach(cleanup);
const tags = [
  { id: '1', name: 'VIP' },
  { id: '2', name: '回訪', description: '需要再聯絡' },
  { id: '3', name: '新客' },
];

function Field({ onAdd = vi.fn(), selected = [] as string[], maxTags }: { onAdd?: (n: string) => void; selected?: string[]; maxTags?: number }) {
  return (
    <I18nextProvider i18n={i18n}>
      <TagInput allTags={tags} selectedTags={selected} onTagAdd={onAdd} onBrowseClick={() => undefined} maxTags={maxTags} />
    </I18nextProvider>
  );
}

const field = () => screen.getByTestId('tag-input-field') as HTMLInputElement;

describe('TagInput', () => {
  it('refuses an 11th character and shows the counter from 8 on', () => {
    render(<Field />);
    fireEvent.change(field(), { target: { value: '一二三四五六七' } });
    expect(screen.queryByTestId('tag-input-counter')).toBeNull();
    fireEvent.change(field(), { target: { value: '一二三四五六七八' } });
    expect(screen.getByTestId('tag-input-counter')).toHaveTextContent('8/10');
    fireEvent.change(field(), { target: { value: '一二三四五六七八九十' } });
    fireEvent.change(field(), { target: { value: '一二三四五六七八九十壹' } });
    expect(field().value).toBe('一二三四五六七八九十');
    expect(screen.getByTestId('tag-input-counter')).toHaveTextContent('10/10');
  });

  it('lets a composition run past the cap and cuts it by whole characters when it ends', () => {
    render(<Field />);
    fireEvent.change(field(), { target: { value: '一二三四五六七八九' } });
    fireEvent.compositionStart(field());
    // The IME shows its reading (several letters) before it settles on characters.
    fireEvent.change(field(), { target: { value: '一二三四五六七八九ㄓㄨㄥˋ' } });
    expect(field().value).toBe('一二三四五六七八九ㄓㄨㄥˋ');
    fireEvent.compositionEnd(field(), { target: { value: '一二三四五六七八九𠀋字' } });
    expect(field().value).toBe('一二三四五六七八九𠀋');
  });

  it('takes an existing label typed in another case with Enter, and offers no creation for it', () => {
    const onAdd = vi.fn();
    render(<Field onAdd={onAdd} />);
    fireEvent.change(field(), { target: { value: 'vip' } });
    expect(screen.queryByTestId('tag-input-create')).toBeNull();
    expect(screen.getByTestId('tag-input-list')).toHaveTextContent('已有標籤 (1)');
    fireEvent.keyDown(field(), { key: 'Enter' });
    expect(onAdd).toHaveBeenCalledWith('VIP');
    expect(field().value).toBe('');
  });

  it('creates a new label from the trimmed input', () => {
    const onAdd = vi.fn();
    render(<Field onAdd={onAdd} />);
    fireEvent.change(field(), { target: { value: ' 大客戶 ' } });
    expect(screen.getByTestId('tag-input-create')).toHaveTextContent('建立新標籤 「大客戶」');
    fireEvent.click(screen.getByTestId('tag-input-create'));
    expect(onAdd).toHaveBeenCalledWith('大客戶');
  });

  it('is disabled at the limit with the limit placeholder', () => {
    render(<Field selected={['VIP', '回訪']} maxTags={2} />);
    expect(field()).toBeDisabled();
    expect(field().placeholder).toBe('最多只能新增 2 個標籤');
  });
});

function Drawer({ onConfirm, maxTags, selected = ['VIP'] }: { onConfirm: (n: string[]) => Promise<void>; maxTags?: number; selected?: string[] }) {
  const [open, setOpen] = useState(true);
  return (
    <I18nextProvider i18n={i18n}>
      <span data-testid="drawer-open">{String(open)}</span>
      <TagDrawer open={open} onOpenChange={setOpen} allTags={tags} selectedTags={selected} onConfirm={onConfirm} maxTags={maxTags} />
    </I18nextProvider>
  );
}

const item = (name: string) => screen.getAllByTestId('tag-drawer-item').find((b) => b.textContent?.includes(name))!;

describe('TagDrawer', () => {
  it('disables every other label once selected plus pending reach the limit', () => {
    render(<Drawer onConfirm={async () => undefined} maxTags={2} />);
    expect(item('VIP')).toBeDisabled();
    fireEvent.click(item('回訪'));
    expect(screen.getByTestId('tag-drawer-count')).toHaveTextContent('2/2');
    expect(screen.getByTestId('tag-drawer')).toHaveTextContent('已達標籤上限，請先移除部分標籤');
    expect(item('新客')).toBeDisabled();
    expect(item('回訪')).toBeEnabled();
  });

  it('keeps the pending labels and stays open when the confirmation fails, then closes on success', async () => {
    const onConfirm = vi.fn().mockRejectedValueOnce(new Error('網路錯誤')).mockResolvedValueOnce(undefined);
    render(<Drawer onConfirm={onConfirm} />);
    fireEvent.click(item('回訪'));
    fireEvent.click(item('新客'));
    await act(async () => fireEvent.click(screen.getByTestId('tag-drawer-confirm')));
    expect(onConfirm).toHaveBeenLastCalledWith(['回訪', '新客']);
    expect(screen.getByTestId('drawer-open')).toHaveTextContent('true');
    expect(item('回訪')).toHaveAttribute('aria-pressed', 'true');
    expect(screen.getByTestId('tag-drawer-confirm')).toBeEnabled();
    await act(async () => fireEvent.click(screen.getByTestId('tag-drawer-confirm')));
    expect(onConfirm).toHaveBeenCalledTimes(2);
    expect(screen.getByTestId('drawer-open')).toHaveTextContent('false');
  });
});
