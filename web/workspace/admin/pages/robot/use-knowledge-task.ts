// Polls the one knowledge task being processed: at once, then every two seconds, until it is done, failed
// or the poll limit is reached. Leaving the view (or a new task) stops it; no timer outlives the view.
import { useEffect, useRef } from 'react';
import type { AttachmentProgress } from '@/data/backend-api/tenant';
import { POLL_INTERVAL_MS } from './knowledge-rules';

export interface TaskPolling {
  poll(taskId: string): Promise<AttachmentProgress | undefined>;
  /** A poll's answer with the polls made so far; true stops polling. */
  onAnswer(taskId: string, answer: AttachmentProgress, polls: number): boolean;
  onFailure(failure: unknown): void;
}

export function useKnowledgeTask(taskId: string | null, handlers: TaskPolling) {
  const latest = useRef(handlers);
  latest.current = handlers;
  useEffect(() => {
    if (!taskId) return;
    let stopped = false;
    let timer: number | undefined;
    let polls = 0;
    const poll = async () => {
      polls += 1;
      try {
        const answer = (await latest.current.poll(taskId)) ?? { taskId, progress: 0, status: '', failed: false, completed: false, success: false, message: '' };
        if (stopped) return;
        if (!latest.current.onAnswer(taskId, answer, polls)) timer = window.setTimeout(() => void poll(), POLL_INTERVAL_MS);
      } catch (failure) {
        if (!stopped) latest.current.onFailure(failure);
      }
    };
    void poll();
    return () => {
      stopped = true;
      window.clearTimeout(timer);
    };
  }, [taskId]);
}
