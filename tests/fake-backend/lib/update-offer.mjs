// The desktop version the backend offers: `CheckVersion` answers it, and the control API sets it. The offer
// names a file id; the download-address lookup of that id answers the offer's own address when it has one
// (an installer on an https server), else the backend's file store.
import { ok } from './envelope.mjs';

/** What the backend offers until told otherwise: the version this build carries, nothing to install. */
export const CURRENT_OFFER = Object.freeze({ version: '1.0.4', upgradeKind: 'None', description: '', bundleId: '', fileId: '', downloadUrl: '' });

const TEXT_FIELDS = ['version', 'upgradeKind', 'description', 'bundleId', 'fileId', 'downloadUrl'];

export const offerOf = (state) => state.updateOffer ?? CURRENT_OFFER;

/** A new offer from a control body: only text fields, the rest as the current offer has them. */
export function setOffer(state, body) {
  const next = { ...CURRENT_OFFER };
  for (const field of TEXT_FIELDS) {
    if (body?.[field] === undefined) continue;
    if (typeof body[field] !== 'string') return { error: `${field} must be text` };
    next[field] = body[field];
  }
  if (next.downloadUrl && !/^https?:\/\//.test(next.downloadUrl)) return { error: 'downloadUrl must be an http(s) address' };
  state.updateOffer = next;
  return { offer: next };
}

/** The download address of the offered file, when the offer gives one. */
export function offeredDownloadUrl(state, fileId) {
  const offer = offerOf(state);
  return offer.fileId && offer.fileId === fileId && offer.downloadUrl ? offer.downloadUrl : null;
}

export const updateHandlers = {
  CheckVersion: (_v, { state }) => {
    const { version, upgradeKind, description, bundleId, fileId } = offerOf(state);
    return ok({ version, upgradeKind, description, bundleId, fileId });
  },
};
