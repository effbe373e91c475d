import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { NuboRuntimeItem } from '@/data/local/nubo-runtime-repository';

const answers: Array<(items: NuboRuntimeItem[]) => void> = [];
vi.mock('@/data/data-client', () => ({
  dataClient: { nubo: { listRuntimeItems: () => new Promise<NuboRuntimeItem[]>((resolve) => answers.push(resolve)) } },
}));

const { reloadNuboCatalogForTeam, useNuboCatalog } = await import('./nubo-catalog-store');
const app = (id: string) => ({ id, title: id }) as NuboRuntimeItem;

describe('the mini-app catalogue on a team switch', () => {
  beforeEach(() => {
    answers.length = 0;
    useNuboCatalog.setState({ items: [], status: 'idle' });
  });

  it('drops the first team’s apps at once and shows the new team’s', async () => {
    void useNuboCatalog.getState().loadItems();
    answers[0]!([app('first-team-app')]);
    await vi.waitFor(() => expect(useNuboCatalog.getState().status).toBe('success'));

    const reload = reloadNuboCatalogForTeam();
    expect(useNuboCatalog.getState().items).toEqual([]);
    answers[1]!([app('second-team-app')]);
    await reload;
    expect(useNuboCatalog.getState().items.map((i) => i.id)).toEqual(['second-team-app']);
  });

  it('never lets a load of the team it left land after the switch', async () => {
    void useNuboCatalog.getState().loadItems();
    const reload = reloadNuboCatalogForTeam();
    answers[1]!([app('second-team-app')]);
    await reload;
    answers[0]!([app('first-team-app')]);
    await Promise.resolve();
    expect(useNuboCatalog.getState().items.map((i) => i.id)).toEqual(['second-team-app']);
  });
});
