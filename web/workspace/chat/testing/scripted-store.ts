// The set-up every chat store test shares: quiet logs, a team session with a known employee, a
// scripted facade installed, and an empty store before and after each test.
import { afterEach, beforeEach, vi } from 'vitest';
import { installSessionViewSource } from '@/data/records/currentContext';
import { installChatData } from '../chat-data';
import { resetChatStore } from '../chat-store';
import { scriptedChatData } from './scripted-chat-data';

/** Registers the hooks; answers the current test's scripted facade. */
export function withScriptedChatStore(): () => ReturnType<typeof scriptedChatData> {
  let scripted: ReturnType<typeof scriptedChatData>;
  beforeEach(() => {
    vi.spyOn(console, 'info').mockImplementation(() => undefined);
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    installSessionViewSource(() => ({
      tenantContext: { currentTenantId: 't1', currentTenantInfo: { bossServiceNumber: { id: 'sn1' } }, currentEmployee: { id: 'emp-me' } },
    }));
    scripted = scriptedChatData();
    installChatData(() => scripted.data);
    resetChatStore();
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
    resetChatStore();
    installChatData(null);
    installSessionViewSource(null);
  });
  return () => scripted;
}
