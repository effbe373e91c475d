// The customer's labels in the profile, with the editor's draft: loaded when actions are allowed, edited as a
// draft, and saved in the order the limits require (create the new labels, bind the added, unbind the removed).
import { useCallback, useEffect, useState } from 'react';
import type { LabelOption } from '@/workspace/labels/label-rules';
import type { ProfileFacade } from './profile-data';
import { coloredLabels, draftWithNames, exceedsTeamLimit, labelChanges, MAX_CUSTOMERS_PER_LABEL, MAX_LABELS_PER_TEAM } from './profile-rules';

const TAG = '[CustomerProfile]';

export type LabelLimitAlert = { kind: 'team'; count: number } | { kind: 'usage'; name: string; count: number };

export interface ProfileLabels {
  catalogue: LabelOption[];
  labels: LabelOption[];
  draft: LabelOption[];
  editing: boolean;
  saving: boolean;
  startEditing(): void;
  cancel(): void;
  addNames(names: readonly string[]): void;
  remove(id: string): void;
  save(): Promise<void>;
  reload(): Promise<void>;
}

export function useProfileLabels(facade: ProfileFacade, id: string, serviceNumberId: string, allowed: boolean, alert: (limit: LabelLimitAlert) => void): ProfileLabels {
  const [catalogue, setCatalogue] = useState<LabelOption[]>([]);
  const [labels, setLabels] = useState<LabelOption[]>([]);
  const [draft, setDraft] = useState<LabelOption[]>([]);
  const [editing, setEditing] = useState(false);
  const [saving, setSaving] = useState(false);

  const reload = useCallback(async () => {
    if (!id || !allowed) {
      setCatalogue([]);
      setLabels([]);
      setDraft([]);
      return;
    }
    try {
      const [all, own] = await Promise.all([facade.listAvailableLabels(serviceNumberId), facade.listCustomerLabels(id, serviceNumberId)]);
      const shown = coloredLabels(own);
      setCatalogue(coloredLabels(all));
      setLabels(shown);
      setDraft(shown);
    } catch (error) {
      console.warn(TAG, '載入客戶標籤失敗', error);
      setCatalogue([]);
      setLabels([]);
      setDraft([]);
    }
  }, [facade, id, serviceNumberId, allowed]);

  useEffect(() => {
    void reload();
  }, [reload]);

  const save = async () => {
    setSaving(true);
    try {
      const changes = labelChanges(labels, draft, catalogue);
      if (changes.newNames.length && exceedsTeamLimit(await facade.getLocalLabelCount(serviceNumberId), changes.newNames.length)) {
        alert({ kind: 'team', count: MAX_LABELS_PER_TEAM });
        return;
      }
      const ids: string[] = [];
      for (const entry of changes.added) {
        const labelId = catalogue.find((l) => l.name === entry.name)?.id ?? (await facade.createLabel(entry.name, serviceNumberId))?.id;
        if (!labelId) continue;
        if ((await facade.getLabelUsageCount(labelId, serviceNumberId)) >= MAX_CUSTOMERS_PER_LABEL) {
          alert({ kind: 'usage', name: entry.name, count: MAX_CUSTOMERS_PER_LABEL });
          return;
        }
        ids.push(labelId);
      }
      if (ids.length && !(await facade.addLabelsToCustomer(id, ids, serviceNumberId))) return;
      for (const entry of changes.removed) {
        if (!(await facade.removeLabelFromCustomer(id, entry.id, serviceNumberId))) return;
      }
      await reload();
      setEditing(false);
    } catch (error) {
      console.warn(TAG, '保存客戶標籤失敗', error);
    } finally {
      setSaving(false);
    }
  };

  return {
    catalogue,
    labels,
    draft,
    editing,
    saving,
    startEditing: () => {
      setDraft(labels);
      setEditing(true);
    },
    cancel: () => {
      setDraft(labels);
      setEditing(false);
    },
    addNames: (names) => setDraft((d) => draftWithNames(d, names, catalogue)),
    remove: (labelId) => setDraft((d) => d.filter((l) => l.id !== labelId)),
    save,
    reload,
  };
}
