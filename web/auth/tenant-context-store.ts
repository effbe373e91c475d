// The current team of the logged-in account, persisted for the next page load.
import { create } from 'zustand';
import { createJSONStorage, persist } from 'zustand/middleware';
import type { TenantContext, TenantEmployee } from './records';

interface TenantContextState {
  context: TenantContext | null;
  setTenantContext(context: TenantContext | null): void;
  setCurrentTenantId(id: string | null): void;
  setCurrentEmployee(employee: TenantEmployee | null): void;
  clearTenantContext(): void;
}

export const useTenantContextStore = create<TenantContextState>()(
  persist(
    (set) => ({
      context: null,
      setTenantContext: (context) => set({ context }),
      setCurrentTenantId: (id) => set((s) => (s.context ? { context: { ...s.context, currentTenantId: id } } : s)),
      setCurrentEmployee: (employee) =>
        set((s) => (s.context ? { context: { ...s.context, currentEmployee: employee } } : s)),
      clearTenantContext: () => set({ context: null }),
    }),
    {
      name: 'kova_tenant_context',
      version: 1,
      storage: createJSONStorage(() => localStorage),
      partialize: (s) => ({ context: s.context }),
    },
  ),
);
