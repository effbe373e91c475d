import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { I18nextProvider } from 'react-i18next';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { createTranslationInstance } from '@/i18n';
import { EndServiceDialog } from './EndServiceDialog';

const i18n = createTranslationInstance('zh-TW');
afterEach(cleanup);

function renderDialog(labelCount: number, endService = vi.fn(async () => undefined)) {
  const counts = { usage: vi.fn(async () => 0), labels: vi.fn(async () => labelCount) };
  const seed = async () => ({ catalogue: [{ id: 'l1', name: 'VIP' }, { id: 'l2', name: '回訪' }], customerLabels: ['VIP'], note: '老客戶' });
  render(
    <I18nextProvider i18n={i18n}>
      <EndServiceDialog open onOpenChange={() => undefined} roomId="r1" contactId="c1" serviceNumberId="sn" loadSeed={seed} counts={counts} endService={endService} />
    </I18nextProvider>,
  );
  return { counts, endService };
}

const typeLabel = async (name: string) => {
  const field = screen.getByTestId('tag-input-field');
  fireEvent.change(field, { target: { value: name } });
  await act(async () => fireEvent.keyDown(field, { key: 'Enter' }));
};

describe('EndServiceDialog', () => {
  it('refuses a 51st label with the team alert before anything is sent', async () => {
    const alert = vi.spyOn(window, 'alert').mockImplementation(() => undefined);
    const { endService } = renderDialog(50);
    await waitFor(() => expect(screen.getByTestId('end-service-note')).toHaveValue('老客戶'));
    await typeLabel('新客');
    expect(alert).toHaveBeenCalledWith('當前租戶標籤數已達上限（50）。');
    expect(screen.getByTestId('end-service-tags')).not.toHaveTextContent('新客');
    expect(endService).not.toHaveBeenCalled();
    alert.mockRestore();
  });

  it('ends the service with the old and the selected labels, the note and the reminder', async () => {
    const { endService } = renderDialog(10);
    await waitFor(() => expect(screen.getByTestId('end-service-tags')).toHaveTextContent('VIP'));
    await typeLabel('回訪');
    await typeLabel('新客');
    fireEvent.change(screen.getByTestId('end-service-reminder'), { target: { value: '下週回訪' } });
    await act(async () => fireEvent.click(screen.getByTestId('end-service-confirm')));
    expect(endService).toHaveBeenCalledWith(expect.objectContaining({
      roomId: 'r1', contactId: 'c1', contactDescription: { description: '老客戶' },
      labelOperations: {
        serviceNumberId: 'sn', oldBindLabels: [{ labelName: 'VIP', labelId: 'l1' }],
        currentBindLabels: [{ labelName: 'VIP', labelId: 'l1' }, { labelName: '回訪', labelId: 'l2' }, { labelName: '新客' }],
      },
      todo: { title: '下週回訪', remindTime: undefined },
    }));
  });
});
