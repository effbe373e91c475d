// The customer detail behind a profile: asked again whenever the customer or service number changes, an
// answer for an older request dropped. Until it finished, the profile's actions wait.
import { useEffect, useRef, useState } from 'react';
import type { ProfileFacade } from './profile-data';
import { detailKey, effectiveContactType, type CustomerDetail } from './profile-rules';

export interface ProfileDetail {
  detail: CustomerDetail | null;
  pending: boolean;
  contactType: string;
  /** The detail's alias was changed here (the remark was saved). */
  setAlias(alias: string): void;
}

export function useProfileDetail(facade: ProfileFacade, id: string, serviceNumberId: string, profileContactType: string): ProfileDetail {
  const key = detailKey(id, serviceNumberId);
  const [state, setState] = useState<{ key: string; detail: CustomerDetail | null } | null>(null);
  const current = useRef(key);
  current.current = key;
  useEffect(() => {
    setState(null);
    if (!id) return;
    facade.getCustomerDetailById(id, serviceNumberId).then(
      (detail) => {
        if (current.current === key) setState({ key, detail });
      },
      (error: unknown) => {
        console.warn('[CustomerProfile]', '載入客戶詳情 detail 失敗', error);
        if (current.current === key) setState({ key, detail: null });
      },
    );
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the key stands for the id and the service number.
  }, [facade, key]);
  const finished = state?.key === key;
  const detail = finished ? state.detail : null;
  const lastSeen = useRef('');
  const contactType = effectiveContactType(!finished, detail, profileContactType, lastSeen.current);
  if (contactType) lastSeen.current = contactType;
  return {
    detail,
    pending: !!id && !finished,
    contactType,
    setAlias: (alias) => setState((s) => (s && s.key === key && s.detail ? { key, detail: { ...s.detail, alias } } : s)),
  };
}
