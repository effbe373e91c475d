// The router's navigation, or none where a screen is drawn outside the workspace's routes.
import { useInRouterContext, useNavigate, type NavigateFunction } from 'react-router';

export function useOptionalNavigate(): NavigateFunction | null {
  // Whether there is a router never changes for a mounted screen, so the hook order stays the same.
  // eslint-disable-next-line react-hooks/rules-of-hooks -- the condition is fixed for the component's life (above).
  return useInRouterContext() ? useNavigate() : null;
}
